/*
 * Keeps the goods rows in a vector and exposes them as a Qt table model, with one column per field
 * and a last column for VALID. A typed value goes through setFieldText, which refuses out-of-range
 * numbers by throwing and leaves the row unchanged, and setData turns that throw into false.
 * checkRows recomputes each row's VALID bitmask with rowMask, and cellMarked reads one bit of it
 * back for views. Rows that are added or replaced have their texts cut to the column widths, and
 * appended rows carry VALID 0 until the next check.
 */
#include "Ugoodsrows.h"

#include <algorithm>

#include "Ucodepage.h"
#include "Uerror.h"
#include "Unumbers.h"

namespace {

constexpr qint32 MaxIntcode = 99999;
constexpr qint32 MaxDept = 16;
// parseMoney giving no value maps to this number, which setFieldText then refuses.
constexpr qint64 NotANumberPrice = -10000;  // -1 in ten-thousandths

// The order follows the Field enum, because fieldName indexes this array by field.
const char *const FieldNames[] = {"INTCODE", "NAME", "BARCODE", "DEPT", "PRICE", "VALID"};

QString caption(int field) {
    switch (field) {
    case GoodsTable::INTCODE: return QStringLiteral("Вн. код");
    case GoodsTable::NAME: return QStringLiteral("Наименование");
    case GoodsTable::BARCODE: return QStringLiteral("Штрихкод");
    case GoodsTable::DEPT: return QStringLiteral("Отдел");
    case GoodsTable::PRICE: return QStringLiteral("Цена");
    default: return QStringLiteral("VALID");
    }
}

// Field i maps to bit 1 << i, matching MaskBit: INTCODE 1, NAME 2, BARCODE 4, DEPT 8, PRICE 16.
// VALID and any other column map to 0, so cellMarked is false for them.
int maskBit(int field) {
    return field >= GoodsTable::INTCODE && field <= GoodsTable::PRICE ? 1 << field : 0;
}

QVariant optionalInt(const std::optional<qint32> &v) { return v ? QVariant(*v) : QVariant(); }
// An empty text reads back as an invalid QVariant, which matches "empty = null" in GoodsRow.
QVariant optionalText(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

GoodsRow cutTexts(GoodsRow row) {
    row.name.truncate(GoodsTable::NameSize);
    row.barcode.truncate(GoodsTable::BarcodeSize);
    return row;
}

}  // namespace

GoodsTable::GoodsTable(QObject *parent) : QAbstractTableModel(parent) {}

QString GoodsTable::fieldName(int field) {
    return field >= 0 && field < FieldCount ? QString::fromLatin1(FieldNames[field]) : QString();
}

// The match is on the header's FieldNameRole text rather than on a column index, so it works on
// any model whose header answers that role.
int GoodsTable::columnOf(const QAbstractItemModel *view, const QString &name) {
    if (!view)
        return -1;
    for (int c = 0; c < view->columnCount(); ++c)
        if (view->headerData(c, Qt::Horizontal, FieldNameRole).toString().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString GoodsTable::trimmed(const QString &text) {
    int first = 0, last = text.size();
    // Codes below 33 are the control characters and the space. For example, "\t 12 \n" becomes
    // "12".
    while (first < last && text[first].unicode() < 33)
        ++first;
    while (last > first && text[last - 1].unicode() < 33)
        --last;
    return text.mid(first, last - first);
}

int GoodsTable::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GoodsTable::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : FieldCount;
}

QVariant GoodsTable::data(const QModelIndex &index, int role) const {
    // Any index outside the rows or columns gives an invalid QVariant for every role.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= FieldCount)
        return QVariant();
    const GoodsRow &r = m_rows[static_cast<size_t>(index.row())];
    const int field = index.column();
    switch (role) {
    case RawRole:
        switch (field) {
        case INTCODE: return optionalInt(r.intcode);
        case NAME: return optionalText(r.name);
        case BARCODE: return optionalText(r.barcode);
        case DEPT: return optionalInt(r.dept);
        case PRICE: return r.price ? QVariant(*r.price) : QVariant();
        default: return r.valid;
        }
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (field) {
        case NAME: return r.name;
        case BARCODE: return r.barcode;
        case PRICE:
            if (!r.price)
                return QString();
            // The display and the editor use different money texts: formatMoney for showing and
            // editMoney for the starting edit text.
            return role == Qt::DisplayRole ? formatMoney(*r.price) : editMoney(*r.price);
        case INTCODE: return r.intcode ? QString::number(*r.intcode) : QString();
        case DEPT: return r.dept ? QString::number(*r.dept) : QString();
        // VALID shows its mask in decimal. For example, 9 means INTCODE and DEPT were found wrong.
        default: return QString::number(r.valid);
        }
    case Qt::TextAlignmentRole:
        if (field == INTCODE || field == DEPT || field == PRICE)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool GoodsTable::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Only EditRole writes are accepted.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::EditRole)
        return false;
    try {
        // The refusal message of the AppError is dropped here, and the view sees only false while
        // the old value stays.
        setFieldText(index.row(), index.column(), value.toString());
        return true;
    } catch (const AppError &) {
        return false;
    }
}

QVariant GoodsTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return caption(section);
    if (role == FieldNameRole)
        return fieldName(section);
    return QVariant();
}

Qt::ItemFlags GoodsTable::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // VALID cannot be edited from a view, so only setFieldText and checkRows change it.
    if (index.column() != VALID)
        f |= Qt::ItemIsEditable;
    return f;
}

const GoodsRow &GoodsTable::row(int r) const {
    // An out-of-range row gives a shared default row instead of touching the vector.
    static const GoodsRow none;
    return r >= 0 && r < rowCount() ? m_rows[static_cast<size_t>(r)] : none;
}

void GoodsTable::setRow(int r, const GoodsRow &row) {
    if (r < 0 || r >= rowCount())
        return;
    // Unlike appendRow, this keeps the VALID value the caller passes.
    m_rows[static_cast<size_t>(r)] = cutTexts(row);
    emit dataChanged(index(r, 0), index(r, FieldCount - 1));
}

int GoodsTable::appendRow(const GoodsRow &row) {
    const int r = rowCount();
    beginInsertRows(QModelIndex(), r, r);
    m_rows.push_back(cutTexts(row));
    // Whatever mask the given row carried, the new row starts unchecked.
    m_rows.back().valid = 0;
    endInsertRows();
    return r;
}

void GoodsTable::appendRows(const std::vector<GoodsRow> &rows) {
    if (rows.empty())
        return;
    const int first = rowCount();
    // A single begin/end pair for the whole batch means views are notified once.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (const GoodsRow &row : rows) {
        m_rows.push_back(cutTexts(row));
        m_rows.back().valid = 0;
    }
    endInsertRows();
}

void GoodsTable::removeRowsAt(QList<int> rows) {
    // The indexes are sorted descending and deduplicated, then grouped into runs of adjacent
    // indexes. For example, {2, 3, 7, 2} becomes {7, 3, 2}, which removes row 7 and then rows 2 to
    // 3. Working from the bottom up keeps the indexes of runs still waiting to be removed valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Remove runs of adjacent rows at once, from the bottom up.
    int i = 0;
    while (i < rows.size()) {
        const int last = rows[i];
        int first = last;
        // In descending order, the next index extends the run only if it is exactly one below the
        // run's current top.
        while (i + 1 < rows.size() && rows[i + 1] == first - 1)
            first = rows[++i];
        ++i;
        // A run with any index out of range is skipped as a whole.
        if (first < 0 || last >= rowCount())
            continue;
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    }
}

void GoodsTable::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void GoodsTable::setFieldText(int r, int field, const QString &text) {
    // An out-of-range row, or an unknown field, changes nothing and emits nothing.
    if (r < 0 || r >= rowCount())
        return;
    GoodsRow &row = m_rows[static_cast<size_t>(r)];
    switch (field) {
    case INTCODE: {
        // Text that cannot be parsed becomes 0 and is refused. So are "abc" and "100000". Negative
        // numbers pass this entry check, and rowMask marks them later.
        const qint32 v = parseInt32(text).value_or(0);
        if (v == 0 || v > MaxIntcode)
            throw AppError(QStringLiteral("Некорректное значение поля <Вн.код>"));
        row.intcode = v;
        break;
    }
    case DEPT: {
        const qint32 v = parseInt32(text).value_or(0);
        if (v == 0 || v > MaxDept)
            throw AppError(QStringLiteral("Некорректное значение поля <Отдел>"));
        row.dept = v;
        break;
    }
    case PRICE: {
        const qint64 v = parseMoney(text).value_or(NotANumberPrice);
        if (v == NotANumberPrice || v > MaxPrice)
            throw AppError(QStringLiteral("Некорректное значение поля <Цена>"));
        row.price = v;
        break;
    }
    // Texts are never refused, only cut to the column width.
    case NAME: row.name = text.left(NameSize); break;
    case BARCODE: row.barcode = text.left(BarcodeSize); break;
    // Unparsable text clears the mask to 0.
    case VALID: row.valid = parseInt32(text).value_or(0); break;
    default: return;
    }
    const QModelIndex changed = index(r, field);
    emit dataChanged(changed, changed);
}

bool GoodsTable::checkRows() {
    bool allValid = true;
    for (GoodsRow &row : m_rows) {
        row.valid = rowMask(row);
        allValid = allValid && row.valid == 0;
    }
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, FieldCount - 1));
    return allValid;
}

// For example, code 5, a name of only blanks, no barcode, DEPT 17 and price 0 give 2 + 8 + 16 =
// 26.
int GoodsTable::rowMask(const GoodsRow &row) {
    int mask = 0;
    if (!row.intcode || *row.intcode <= 0 || *row.intcode > MaxIntcode)
        mask |= MaskIntcode;
    const QString name = trimmed(row.name);
    // The length test matters for rows passed in from outside that were not cut first.
    if (name.isEmpty() || name.size() > NameSize)
        mask |= MaskName;
    // An empty barcode is allowed, and only a filled one must pass the check digit test.
    if (!row.barcode.isEmpty() && !barcodeValid(trimmed(row.barcode)))
        mask |= MaskBarcode;
    if (!row.dept || *row.dept <= 0 || *row.dept > MaxDept)
        mask |= MaskDept;
    if (!row.price || *row.price <= 0 || *row.price > MaxPrice)
        mask |= MaskPrice;
    return mask;
}

bool GoodsTable::barcodeValid(const QString &trimmedText) {
    // The length counts encoded bytes, not characters.
    const QByteArray bytes = toAnsi(trimmedText);
    const int n = bytes.size();
    if (n != 8 && n != 12 && n != 13)
        return false;
    // Weights 1, 3, 1, 3 ... from the check character leftwards; the GS1 rule.
    int sum = 0;
    // For example, "4006381333931" weighs to a sum of 90, which divides by 10, so it passes.
    for (int i = 0; i < n; ++i) {
        const int position = n - 1 - i;
        const int value = static_cast<unsigned char>(bytes[i]) - '0';
        sum += (position % 2 == 1) ? 3 * value : value;
    }
    return sum % 10 == 0;
}

bool GoodsTable::cellMarked(int r, int field) const {
    // The answer reflects the last checkRows, or the VALID value last set, not the row's current
    // contents.
    return r >= 0 && r < rowCount() && (m_rows[static_cast<size_t>(r)].valid & maskBit(field)) != 0;
}
