/*
 * Compares the goods table with the register's goods. Register rows are indexed by INTCODE, and
 * each table row takes the earliest register row with its code that is still unmatched. Each
 * matched pair is compared field by field after both rows have gone through the upload's packing
 * and back. Table rows left unmatched go to onlyInTable in table order, and register rows left
 * unmatched go to onlyInRegister in register order. A change's texts are taken from the rows as
 * given, so the lists show the values as entered, while the test for a difference uses the packed
 * ones.
 */
#include "Ugoodscompare.h"

#include <QHash>
#include <deque>

#include "Ugoodsrecords.h"
#include "Unumbers.h"
#include "qvtalvek.h"

namespace GoodsCompare {
namespace {

// The row as the register would hold it after an upload: through the same
// packing the upload uses.
GoodsRow asUploaded(const GoodsRow &row) {
    // The record number has no effect on the result, because rowFromGoods reads no number back.
    const _TalvekGoods goods = GoodsRecords::goodsFromRow(row, 1);
    uint8_t packed[TALVEK_GOODS_SIZE];
    qv_talvek_pack_goods(packed, &goods);
    _TalvekGoods back;
    qv_talvek_unpack_goods(&back, packed);
    return GoodsRecords::rowFromGoods(back);
}

QString valueText(const GoodsRow &row, int field) {
    switch (field) {
        case GoodsTable::NAME: return row.name;
        case GoodsTable::BARCODE: return row.barcode;
        case GoodsTable::DEPT: return row.dept ? QString::number(*row.dept) : QString();
        case GoodsTable::PRICE: return row.price ? formatMoney(*row.price) : QString();
        default: return QString();
    }
}

// Only NAME, BARCODE, DEPT and PRICE are compared. INTCODE is equal because the rows were matched
// on it, and VALID is not part of a record.
std::vector<GoodsFieldChange> differences(const GoodsRow &reg, const GoodsRow &table) {
    const GoodsRow a = asUploaded(reg);
    const GoodsRow b = asUploaded(table);
    std::vector<GoodsFieldChange> changes;
    auto check = [&](int field, bool differs) {
        if (differs)
            changes.push_back({field, valueText(reg, field), valueText(table, field)});
    };
    check(GoodsTable::NAME, a.name != b.name);
    check(GoodsTable::BARCODE, a.barcode != b.barcode);
    // An empty DEPT or PRICE counts as 0, the value goodsFromRow leaves in the record for it.
    check(GoodsTable::DEPT, a.dept.value_or(0) != b.dept.value_or(0));
    check(GoodsTable::PRICE, a.price.value_or(0) != b.price.value_or(0));
    return changes;
}

}  // namespace

// Table rows without INTCODE, and rows whose code the register lacks, never touch byCode.
GoodsComparison compare(const std::vector<GoodsRow> &table, const std::vector<GoodsRow> &reg) {
    // Register rows by code, in register order; each table row takes the first left.
    QHash<qint32, std::deque<size_t>> byCode;
    std::vector<bool> matched(reg.size(), false);
    for (size_t i = 0; i < reg.size(); ++i)
        if (reg[i].intcode)
            byCode[*reg[i].intcode].push_back(i);
    GoodsComparison result;
    for (const GoodsRow &row : table) {
        auto it = row.intcode ? byCode.find(*row.intcode) : byCode.end();
        // The deque empties as it is used. So with code 7 twice in the register and three times in
        // the table, the third table row goes to onlyInTable.
        if (it == byCode.end() || it->empty()) {
            result.onlyInTable.push_back(row);
            continue;
        }
        // The front of the deque is the earliest unmatched register row, which keeps repeated
        // codes paired in order.
        const size_t i = it->front();
        it->pop_front();
        matched[i] = true;
        std::vector<GoodsFieldChange> changes = differences(reg[i], row);
        if (changes.empty())
            ++result.same;
        else
            result.changed.push_back({reg[i], row, std::move(changes)});
    }
    // Every register row that no table row took is listed, including register rows without
    // INTCODE.
    for (size_t i = 0; i < reg.size(); ++i)
        if (!matched[i])
            result.onlyInRegister.push_back(reg[i]);
    return result;
}

// An empty side is written as "(пусто)", for example "NAME: (пусто) → Хлеб".
QString changeText(const GoodsFieldChange &change) {
    auto shown = [](const QString &value) {
        return value.isEmpty() ? QStringLiteral("(пусто)") : value;
    };
    return QStringLiteral("%1: %2 → %3")
        .arg(GoodsTable::fieldName(change.field), shown(change.registerValue), shown(change.tableValue));
}

QString rowText(const GoodsRow &row) {
    // A row without a code shows "(без кода)", and a row with an empty name shows only the code.
    const QString code = row.intcode ? QString::number(*row.intcode) : QStringLiteral("(без кода)");
    return row.name.isEmpty() ? code : code + QLatin1Char(' ') + row.name;
}

}  // namespace GoodsCompare
