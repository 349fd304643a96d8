// The custom filter dialog of one grid column: one or two conditions,
// joined with AND or OR. Its texts follow the grid's wording.
#pragma once

#include <QDialog>

#include "Ugoodsview.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TFmCustomFilter : public QDialog {
    Q_OBJECT
public:
    TFmCustomFilter(GoodsView *view, int viewColumn, QWidget *parent = nullptr);

    // The filter as the dialog holds it (Custom kind).
    ColumnFilter filter() const;
    void setFilter(const ColumnFilter &filter);

    QLabel *uiCaption = nullptr;       // "Show rows where:"
    QLabel *uiColumn = nullptr;        // the column's caption
    QComboBox *uiOp1 = nullptr, *uiValue1 = nullptr;
    QRadioButton *uiAnd = nullptr, *uiOr = nullptr;
    QComboBox *uiOp2 = nullptr, *uiValue2 = nullptr;  // op 2 entry 0: no second condition
    QLabel *uiHintSingle = nullptr, *uiHintSeries = nullptr;
    QPushButton *uiOkBtn = nullptr, *uiCancelBtn = nullptr;

public slots:
    // Applies the filter to the view and closes; an unusable value is
    // refused with "Invalid value" and the dialog stays open.
    void uiOkBtnClick();

private:
    GoodsView *m_view;
    int m_column;
};
