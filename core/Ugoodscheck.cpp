/*
 * Finds which fields of goods rows would be refused. It loads the rows into a GoodsTable, types
 * the numeric fields back in as text, then runs the table's row check. Only when no field is
 * refused does it check the upload row limit, which is reported as one refusal with row and field
 * -1.
 */
#include "Ugoodscheck.h"

#include "Uerror.h"
#include "Ugoodsrecords.h"
#include "Unumbers.h"

namespace GoodsCheck {
namespace {

// Indexed by field number, so its order follows the field constants from INTCODE to PRICE.
const GoodsTable::MaskBit MaskOf[] = {GoodsTable::MaskIntcode, GoodsTable::MaskName,
                                      GoodsTable::MaskBarcode, GoodsTable::MaskDept,
                                      GoodsTable::MaskPrice};

QString fieldReason(int field) {
    switch (field) {
    case GoodsTable::INTCODE: return QStringLiteral("Некорректное значение поля <Вн.код>");
    case GoodsTable::NAME: return QStringLiteral("Некорректное значение поля <Наименование>");
    case GoodsTable::BARCODE: return QStringLiteral("Некорректное значение поля <Штрихкод>");
    case GoodsTable::DEPT: return QStringLiteral("Некорректное значение поля <Отдел>");
    // Any field past DEPT, PRICE included, gets the price message.
    default: return QStringLiteral("Некорректное значение поля <Цена>");
    }
}

// The text an operator would have typed for a stored value.
QString typedText(const GoodsRow &row, int field) {
    switch (field) {
    case GoodsTable::INTCODE: return row.intcode ? QString::number(*row.intcode) : QString();
    case GoodsTable::DEPT: return row.dept ? QString::number(*row.dept) : QString();
    case GoodsTable::PRICE: return row.price ? editMoney(*row.price) : QString();
    // NAME and BARCODE give empty text, so refusals never retypes them.
    default: return QString();
    }
}

}  // namespace

std::vector<GoodsRefusal> refusals(const std::vector<GoodsRow> &rows) {
    std::vector<GoodsRefusal> found;
    GoodsTable table;
    table.appendRows(rows);
    std::vector<int> entryRefused(rows.size(), 0);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // setFieldText throws AppError for text the field refuses, and that refusal is kept as the
        // field's mask bit.
        for (int field : {GoodsTable::INTCODE, GoodsTable::DEPT, GoodsTable::PRICE}) {
            const QString text = typedText(rows[static_cast<size_t>(r)], field);
            if (text.isEmpty())
                continue;  // an empty field is the row check's concern
            try {
                table.setFieldText(r, field, text);
            } catch (const AppError &) {
                entryRefused[static_cast<size_t>(r)] |= MaskOf[field];
            }
        }
    }
    table.checkRows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Bits from the row check and from refused entries are merged, so a field refused both
        // ways is reported once.
        const int mask = table.row(r).valid | entryRefused[static_cast<size_t>(r)];
        for (int field = GoodsTable::INTCODE; field <= GoodsTable::PRICE; ++field)
            if (mask & MaskOf[field])
                found.push_back({r, field, fieldReason(field)});
    }
    // Reached only when every field is accepted, so the row-limit message always comes alone.
    if (found.empty() && static_cast<int>(rows.size()) > GoodsRecords::MaxUploadRows) {
        GoodsTable all;
        all.appendRows(rows);
        found.push_back({-1, -1, GoodsRecords::uploadRefusal(all, static_cast<int>(rows.size()))});
    }
    return found;
}

}  // namespace GoodsCheck
