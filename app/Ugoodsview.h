// uiView: the grid's view of dsMemTable. It sorts, filters per column and
// leaves VALID out for good. Rows it filters out stay in the table; the
// transfer and the CSV save walk its rows in the order it shows them.
#pragma once

#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QStringList>

enum class FilterOp {
    Equals, NotEquals, Less, LessOrEqual, Greater, GreaterOrEqual,
    Like, NotLike, BeginsWith, NotBeginsWith, EndsWith, NotEndsWith,
    Contains, NotContains, IsBlank, IsNotBlank,
};
constexpr int FilterOpCount = static_cast<int>(FilterOp::IsNotBlank) + 1;

QString filterOpText(FilterOp op);          // in the grid's current wording
bool filterOpNeedsValue(FilterOp op);

struct FilterCondition {
    FilterOp op = FilterOp::Equals;
    QString value;
};

struct ColumnFilter {
    enum Kind { None, Blanks, NonBlanks, Value, Custom };
    Kind kind = None;
    QString value;                  // Value: the shown text to match
    FilterCondition first;          // Custom
    bool hasSecond = false;
    bool orJoined = false;          // second condition joined with OR (else AND)
    FilterCondition second;
};

class GoodsView : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GoodsView(QObject *parent = nullptr);

    // Source field (GoodsTableModel::Field) shown in a view column, -1 if none.
    int fieldAt(int viewColumn) const;

    ColumnFilter columnFilter(int viewColumn) const;
    void setColumnFilter(int viewColumn, const ColumnFilter &filter);
    void clearFilters();
    bool hasFilters() const { return !m_filters.isEmpty(); }
    // The active filter in words, e.g. "(Отдел равно 3) и (Цена больше 10)".
    QString filterText() const;

    // Whether a condition's value can be compared in that column.
    bool conditionValid(int viewColumn, const FilterCondition &condition) const;
    // The distinct shown values of a column over every row of the table, in value order.
    QStringList distinctValues(int viewColumn) const;

    // Keeps a source row visible until the filter changes (a row the operator
    // just appended is shown even if it does not match).
    void pinSourceRow(int sourceRow);

    void setColumnAlignment(int viewColumn, Qt::Alignment alignment);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void filterChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool matches(int field, const QModelIndex &cell, const FilterCondition &condition) const;
    bool matches(int field, const QModelIndex &cell, const ColumnFilter &filter) const;
    QString columnCaption(int field) const;

    QMap<int, ColumnFilter> m_filters;  // by source field
    QMap<int, Qt::Alignment> m_alignments;  // by source field
    QList<QPersistentModelIndex> m_pinned;
};
