// The checks goods rows must pass before they may go to the register, with
// a reason per refused field: the goods table's entry check of every typed
// value, then its row check, then the register's capacity. The window
// marks cells; the command line and restore list the refusals instead.
#pragma once

#include <QString>
#include <vector>

#include "Ugoodsrows.h"

struct GoodsRefusal {
    int row = -1;    // index into the rows; -1 for the whole set (capacity)
    int field = -1;  // GoodsTable::Field, -1 for the whole set
    QString reason;
};

namespace GoodsCheck {

// Every refusal, rows in order, fields in column order; empty when the rows
// may be uploaded.
std::vector<GoodsRefusal> refusals(const std::vector<GoodsRow> &rows);

}  // namespace GoodsCheck
