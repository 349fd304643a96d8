// uiGrid: the goods grid. Tab and Enter walk the cells row by row, Down on
// the last row and Insert append a row, editing hands typed numbers to the
// table's entry checks. Its header sorts, filters per column through a
// drop-down button, and offers best fit and alignment; an empty grid says so.
#pragma once

#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class GoodsTableModel;
class GoodsView;
class QMenu;
class TFmCustomFilter;

class GoodsHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GoodsHeader(QWidget *parent = nullptr);
    QRect filterButtonRect(int logicalIndex) const;

signals:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_buttonPressed = false;
};

class GoodsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    enum class Commit { Unchanged, Stored, Refused };
    // Writes the editor's text through the entry check when the operator
    // changed it; a refusal has been shown when this returns Refused.
    Commit commit(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable bool m_reporting = false;  // a refusal is being shown: ignore the focus-out commit
};

class GoodsGrid : public QTableView {
    Q_OBJECT
public:
    explicit GoodsGrid(QWidget *parent = nullptr);

    // Binds the grid to its view, which must already show `table`.
    void setGoodsView(GoodsView *view);
    GoodsView *goodsView() const { return m_view; }
    GoodsTableModel *table() const;

    // Appends a row to the table and focuses its first cell; returns its table row.
    // A row appended so is dropped again when the cursor leaves it untyped.
    int appendRowAndFocus();
    // Whether table row `row` is such an appended row nobody typed into yet.
    bool isUntouchedAppendedRow(int row) const;

    // Commits the open editor, if any, through the entry check. A refused
    // value keeps the editor open and returns false: the command stops.
    bool finishEditing();
    // Table rows of the selected grid rows (the focused row if none is selected).
    QList<int> selectedSourceRows() const;

    // Moves to the next (previous) cell, from a row's last cell to the next row's first.
    void moveCell(bool forward);

    void sortColumn(int column, Qt::SortOrder order);
    void clearSort();
    void bestFit(int column);
    void bestFitAll();

    // The pop-up menus of a column header and its filter drop-down (caller owns them).
    QMenu *createHeaderMenu(int column, QWidget *parent);
    QMenu *createFilterMenu(int column, QWidget *parent);
    // The custom filter dialog of a column (caller owns it).
    TFmCustomFilter *createCustomFilter(int column);
    void showCustomFilter(int column);

    // The text an empty grid shows, and whether it shows it now.
    QString emptyText() const;
    bool showsEmptyText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void headerClicked(int column);
    void sectionResized(int column, int oldSize, int newSize);
    void fitColumns(int fixedColumn = -1);
    void shareWidth(const QList<int> &columns, int room);
    QList<int> visibleColumns() const;
    int fitWidth(int column) const;
    int firstColumn() const;

    bool currentOnUntouchedRow() const;
    void dropUntouchedRowIfLeft();
    void keepEditorOpen(QWidget *editor);

    GoodsView *m_view = nullptr;
    GoodsHeader *m_header = nullptr;
    bool m_fitting = false;
    int m_sortColumn = -1;                  // the order the operator chose
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QPersistentModelIndex m_appended;       // untouched appended row (table index)
    bool m_committing = false;              // a commit (and its refusal) is running
    QPointer<QWidget> m_refusedEditor;      // stays open: its value was refused
};
