// The bar under the grid that tells which filter hides rows, with a button
// that clears it and one that opens the custom filter of the focused column.
// Hidden while nothing is filtered.
#pragma once

#include <QWidget>

class GoodsGrid;
class QLabel;
class QPushButton;
class QToolButton;

class GoodsFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit GoodsFilterBar(GoodsGrid *grid, QWidget *parent = nullptr);

    QLabel *uiFilterText = nullptr;
    QToolButton *uiClearBtn = nullptr;
    QPushButton *uiCustomizeBtn = nullptr;

public slots:
    void refresh();

private:
    GoodsGrid *m_grid;
};
