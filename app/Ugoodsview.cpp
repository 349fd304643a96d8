/*
 * Wraps the goods table in a sort-and-filter proxy that the grid shows. fieldAt maps a view column
 * to its source field by the header's field name. Filters and alignments are stored by source
 * field rather than by view column. filterAcceptsRow lets pinned rows through first, then requires
 * every field's filter to match. Within one field, matches() applies a Blanks, NonBlanks, Value or
 * Custom filter, and a Custom filter joins one or two conditions with AND or OR. Sorting and
 * comparisons use RawRole, while the text patterns use the shown text.
 */
#include "Ugoodsview.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "Ugoodstable.h"
#include "Ugridtexts.h"
#include "Unumbers.h"

namespace {

// Conditions on these fields compare as numbers; conditions on every other field compare as text.
bool isNumeric(int field) {
    return field == GoodsTableModel::INTCODE || field == GoodsTableModel::DEPT ||
           field == GoodsTableModel::PRICE;
}

// A condition value in the column's own units, or nullopt.
std::optional<qint64> numericValue(int field, const QString &text) {
    // PRICE text goes through parseMoney and the rest through parseInt32, widened to 64 bits. An
    // unparsable value gives nullopt, which conditionValid reports and which matches() treats as
    // no match.
    if (field == GoodsTableModel::PRICE)
        return parseMoney(text);
    const std::optional<qint32> v = parseInt32(text);
    return v ? std::optional<qint64>(*v) : std::nullopt;
}

// Read as 64-bit so it compares directly with numericValue's result.
qint64 rawNumber(const QVariant &raw) { return raw.toLongLong(); }

// "%" any series, "_" any single character; letter case ignored.
bool likeMatch(const QString &text, const QString &pattern) {
    // Builds an anchored expression: each "%" becomes ".*", each "_" becomes ".", and every other
    // character is escaped to match itself. Example: "a_c%" gives "a.c.*", which matches "ABCdef"
    // but not "ABdef" or "xabc".
    QString re;
    for (const QChar c : pattern) {
        if (c == u'%')
            re += QStringLiteral(".*");
        else if (c == u'_')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression rx(QRegularExpression::anchoredPattern(re),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return rx.match(text).hasMatch();
}

GridText opText(FilterOp op) {
    // Indexed by the FilterOp value, so this order must follow the enum's exactly; a new operator
    // needs its entry in the same place.
    static const GridText texts[] = {
        GridText::Equals, GridText::NotEquals, GridText::Less, GridText::LessOrEqual,
        GridText::Greater, GridText::GreaterOrEqual, GridText::Like, GridText::NotLike,
        GridText::BeginsWith, GridText::NotBeginsWith, GridText::EndsWith, GridText::NotEndsWith,
        GridText::Contains, GridText::NotContains, GridText::IsBlank, GridText::IsNotBlank,
    };
    return texts[static_cast<int>(op)];
}

}  // namespace

QString filterOpText(FilterOp op) { return gridText(opText(op)); }

// Only the two blank tests ignore FilterCondition::value.
bool filterOpNeedsValue(FilterOp op) { return op != FilterOp::IsBlank && op != FilterOp::IsNotBlank; }

GoodsView::GoodsView(QObject *parent) : QSortFilterProxyModel(parent) {
    // Sorting reads RawRole through lessThan, not the shown text. The dynamic setting re-sorts and
    // re-filters when source rows change.
    setSortRole(GoodsTableModel::RawRole);
    setDynamicSortFilter(true);
}

// Compares the header's FieldNameRole with each field's name, so the mapping follows the header
// rather than a fixed column offset. An out-of-range column or an unknown name gives -1.
int GoodsView::fieldAt(int viewColumn) const {
    if (viewColumn < 0 || viewColumn >= columnCount())
        return -1;
    const QString name = headerData(viewColumn, Qt::Horizontal, GoodsTableModel::FieldNameRole).toString();
    for (int f = 0; f < GoodsTableModel::FieldCount; ++f)
        if (GoodsTableModel::fieldName(f) == name)
            return f;
    return -1;
}

ColumnFilter GoodsView::columnFilter(int viewColumn) const {
    // An unknown column gives -1, which is never stored as a key, so value() returns a default
    // filter of kind None.
    return m_filters.value(fieldAt(viewColumn));
}

void GoodsView::setColumnFilter(int viewColumn, const ColumnFilter &filter) {
    const int field = fieldAt(viewColumn);
    if (field < 0)
        return;
    // A None filter removes the entry, so hasFilters and filterAcceptsRow see no filter at all for
    // that field.
    if (filter.kind == ColumnFilter::None)
        m_filters.remove(field);
    else
        m_filters.insert(field, filter);
    // Any filter change drops the pins, so a row kept visible only by pinSourceRow disappears if
    // it fails the new filter.
    m_pinned.clear();
    invalidateRowsFilter();
    emit filterChanged();
}

void GoodsView::clearFilters() {
    m_filters.clear();
    m_pinned.clear();
    invalidateRowsFilter();
    emit filterChanged();
}

void GoodsView::pinSourceRow(int sourceRow) {
    // With no filters every row shows anyway, so nothing is pinned. The persistent index keeps
    // following the row as earlier rows come and go.
    if (sourceModel() && !m_filters.isEmpty()) {
        m_pinned.append(QPersistentModelIndex(sourceModel()->index(sourceRow, 0)));
        invalidateRowsFilter();
    }
}

QString GoodsView::columnCaption(int field) const {
    return sourceModel() ? sourceModel()->headerData(field, Qt::Horizontal).toString() : QString();
}

QString GoodsView::filterText() const {
    // Each field's filter becomes one phrase. With several filters, each phrase is put in
    // parentheses and they are joined by the grid's "and" word, e.g. "(A equals 3) and (B is
    // greater than 10)".
    QStringList parts;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QString caption = columnCaption(it.key());
        const ColumnFilter &f = it.value();
        auto condition = [&](const FilterCondition &c) {
            QString t = caption + u' ' + filterOpText(c.op);
            if (filterOpNeedsValue(c.op))
                t += QStringLiteral(" ") + c.value;
            return t;
        };
        switch (f.kind) {
        case ColumnFilter::Blanks: parts << caption + u' ' + gridText(GridText::IsBlank); break;
        case ColumnFilter::NonBlanks: parts << caption + u' ' + gridText(GridText::IsNotBlank); break;
        case ColumnFilter::Value: parts << caption + u' ' + gridText(GridText::Equals) + u' ' + f.value; break;
        case ColumnFilter::Custom: {
            QString t = condition(f.first);
            if (f.hasSecond)
                t += u' ' + gridText(f.orJoined ? GridText::Or : GridText::And) + u' ' + condition(f.second);
            parts << t;
            break;
        }
        case ColumnFilter::None: break;
        }
    }
    // A single phrase needs no parentheses; no filters give an empty list, which joins to an empty
    // string.
    if (parts.size() == 1)
        return parts.first();
    for (QString &p : parts)
        p = u'(' + p + u')';
    return parts.join(u' ' + gridText(GridText::And) + u' ');
}

bool GoodsView::conditionValid(int viewColumn, const FilterCondition &condition) const {
    const int field = fieldAt(viewColumn);
    if (field < 0)
        return false;
    if (!filterOpNeedsValue(condition.op))
        return true;
    switch (condition.op) {
    case FilterOp::Equals: case FilterOp::NotEquals: case FilterOp::Less:
    case FilterOp::LessOrEqual: case FilterOp::Greater: case FilterOp::GreaterOrEqual:
        // The ordering operators need a parsable value only on numeric fields; on a text column
        // any value compares.
        return !isNumeric(field) || numericValue(field, condition.value).has_value();
    default:
        return true;  // text patterns apply to the shown text of any column
    }
}

QStringList GoodsView::distinctValues(int viewColumn) const {
    const int field = fieldAt(viewColumn);
    QAbstractItemModel *src = sourceModel();
    if (field < 0 || !src)
        return {};
    // Collects cells from every source row, hidden ones included, and leaves blank cells out.
    QList<QModelIndex> cells;
    for (int r = 0; r < src->rowCount(); ++r) {
        const QModelIndex cell = src->index(r, field);
        if (cell.data(GoodsTableModel::RawRole).isValid())
            cells << cell;
    }
    // Sorted with the view's own lessThan so the list follows the column's sort order. Values are
    // then deduplicated by shown text, keeping the first occurrence.
    std::sort(cells.begin(), cells.end(),
              [this](const QModelIndex &a, const QModelIndex &b) { return lessThan(a, b); });
    QStringList values;
    for (const QModelIndex &cell : cells) {
        const QString text = cell.data(Qt::DisplayRole).toString();
        if (!values.contains(text))
            values << text;
    }
    return values;
}

void GoodsView::setColumnAlignment(int viewColumn, Qt::Alignment alignment) {
    const int field = fieldAt(viewColumn);
    if (field < 0)
        return;
    // Kept by source field so the alignment stays with its data; dataChanged repaints only that
    // column.
    m_alignments.insert(field, alignment);
    if (rowCount() > 0)
        emit dataChanged(index(0, viewColumn), index(rowCount() - 1, viewColumn), {Qt::TextAlignmentRole});
}

QVariant GoodsView::data(const QModelIndex &index, int role) const {
    if (role == Qt::TextAlignmentRole && index.isValid()) {
        // A stored alignment is returned with AlignVCenter added; other roles and unaligned
        // columns fall through to the base proxy.
        const auto it = m_alignments.constFind(fieldAt(index.column()));
        if (it != m_alignments.cend())
            return QVariant(it.value() | Qt::AlignVCenter);
    }
    return QSortFilterProxyModel::data(index, role);
}

bool GoodsView::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    if (m_filters.isEmpty())
        return true;
    // Pinned rows pass before any filter is tested; a persistent index whose row was removed is
    // invalid and pins nothing.
    for (const QPersistentModelIndex &pinned : m_pinned)
        if (pinned.isValid() && pinned.row() == sourceRow)
            return true;
    // Filters on different fields are ANDed: one failing field hides the row.
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        if (!matches(it.key(), sourceModel()->index(sourceRow, it.key(), sourceParent), it.value()))
            return false;
    return true;
}

bool GoodsView::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const {
    return sourceColumn != GoodsTableModel::VALID;  // never shown
}

bool GoodsView::lessThan(const QModelIndex &left, const QModelIndex &right) const {
    const QVariant a = left.data(GoodsTableModel::RawRole);
    const QVariant b = right.data(GoodsTableModel::RawRole);
    // Empty cells come first, as the smallest values.
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid();
    // When the left value is a string, both are compared as text, ignoring case. Otherwise both
    // are compared as 64-bit integers, so numbers order by value and not by their shown text.
    if (a.userType() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
    return a.toLongLong() < b.toLongLong();
}

bool GoodsView::matches(int field, const QModelIndex &cell, const ColumnFilter &filter) const {
    const bool blank = !cell.data(GoodsTableModel::RawRole).isValid();
    switch (filter.kind) {
    case ColumnFilter::None: return true;
    case ColumnFilter::Blanks: return blank;
    case ColumnFilter::NonBlanks: return !blank;
    // Compares the shown text exactly, case included, so it matches the entries that
    // distinctValues lists.
    case ColumnFilter::Value: return !blank && cell.data(Qt::DisplayRole).toString() == filter.value;
    case ColumnFilter::Custom: {
        // Example: first Greater 10 and second Less 20, AND-joined, pass 15 and reject 25; joined
        // with OR, both pass.
        const bool first = matches(field, cell, filter.first);
        if (!filter.hasSecond)
            return first;
        const bool second = matches(field, cell, filter.second);
        return filter.orJoined ? (first || second) : (first && second);
    }
    }
    return true;
}

bool GoodsView::matches(int field, const QModelIndex &cell, const FilterCondition &c) const {
    const QVariant raw = cell.data(GoodsTableModel::RawRole);
    if (c.op == FilterOp::IsBlank)
        return !raw.isValid();
    if (c.op == FilterOp::IsNotBlank)
        return raw.isValid();
    // An empty cell fails every remaining operator, the negated ones too: "does not contain x"
    // rejects a blank cell.
    if (!raw.isValid())
        return false;  // an empty cell matches only "is blank"
    int order = 0;  // cell compared with the value
    // Relies on the six ordering operators coming first in FilterOp.
    const bool comparison = c.op <= FilterOp::GreaterOrEqual;
    if (comparison) {
        if (isNumeric(field)) {
            // Example on DEPT with the value "5": a cell of 3 gives order -1, so Less passes; a
            // cell of 5 gives 0, so LessOrEqual passes and Less fails.
            const std::optional<qint64> v = numericValue(field, c.value);
            if (!v)
                return false;
            const qint64 n = rawNumber(raw);
            order = n < *v ? -1 : n > *v ? 1 : 0;
        } else {
            // A text column orders by raw string without case, so Equals "abc" matches a cell
            // holding "ABC".
            order = raw.toString().compare(c.value, Qt::CaseInsensitive);
        }
    }
    // The pattern operators test the shown text, not the raw value.
    const QString text = cell.data(Qt::DisplayRole).toString();
    switch (c.op) {
    case FilterOp::Equals: return order == 0;
    case FilterOp::NotEquals: return order != 0;
    case FilterOp::Less: return order < 0;
    case FilterOp::LessOrEqual: return order <= 0;
    case FilterOp::Greater: return order > 0;
    case FilterOp::GreaterOrEqual: return order >= 0;
    case FilterOp::Like: return likeMatch(text, c.value);
    case FilterOp::NotLike: return !likeMatch(text, c.value);
    case FilterOp::BeginsWith: return text.startsWith(c.value, Qt::CaseInsensitive);
    case FilterOp::NotBeginsWith: return !text.startsWith(c.value, Qt::CaseInsensitive);
    case FilterOp::EndsWith: return text.endsWith(c.value, Qt::CaseInsensitive);
    case FilterOp::NotEndsWith: return !text.endsWith(c.value, Qt::CaseInsensitive);
    case FilterOp::Contains: return text.contains(c.value, Qt::CaseInsensitive);
    case FilterOp::NotContains: return !text.contains(c.value, Qt::CaseInsensitive);
    default: return true;
    }
}
