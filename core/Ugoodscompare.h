// The goods table against the register's goods, matched by INTCODE: what an
// upload would add, remove or change. Values are compared as the register
// would keep them after an upload (texts cut to the field sizes, prices to
// whole hundredths), so a difference here is one an upload makes.
#pragma once

#include <QString>
#include <vector>

#include "Ugoodsrows.h"

struct GoodsFieldChange {
    int field = -1;        // GoodsTable::NAME, BARCODE, DEPT or PRICE
    QString registerValue; // as shown in the grid
    QString tableValue;
};

struct GoodsChanged {
    GoodsRow registerRow;
    GoodsRow tableRow;
    std::vector<GoodsFieldChange> changes;
};

struct GoodsComparison {
    std::vector<GoodsRow> onlyInTable;     // table order
    std::vector<GoodsRow> onlyInRegister;  // register order
    std::vector<GoodsChanged> changed;     // table order
    int same = 0;                          // matched rows with no difference

    bool identical() const { return onlyInTable.empty() && onlyInRegister.empty() && changed.empty(); }
};

namespace GoodsCompare {

// A row without INTCODE matches nothing. When a code repeats, its rows are
// matched in order (the first table row with the first register row ...).
GoodsComparison compare(const std::vector<GoodsRow> &table, const std::vector<GoodsRow> &reg);

// "NAME: Хлеб → Хлеб белый" for the window's lists.
QString changeText(const GoodsFieldChange &change);
// "123 Хлеб" for the window's lists.
QString rowText(const GoodsRow &row);

}  // namespace GoodsCompare
