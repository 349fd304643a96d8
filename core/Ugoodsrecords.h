// Goods rows <-> the register's packed records, and the transfer queue both
// transfers pass them through (one filler record, then the rows in order).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "Talvek_types.h"
#include "Ugoodsrows.h"
#include "qvutils.h"

namespace GoodsRecords {

constexpr uint32_t SliceSize = 1024;  // 16 records, four blocks per request
constexpr int MaxUploadRows = 1999;   // the register's 2000 records, one is the filler
constexpr uint32_t QueueSize = 128000; // 2000 packed records

// Result lines of a download and an upload.
QString downloadResultText(bool cancelled, int32_t result);
QString uploadResultText(bool cancelled, int32_t result);

GoodsRow rowFromGoods(const _TalvekGoods &goods);
_TalvekGoods goodsFromRow(const GoodsRow &row, uint16_t number);

void emptyQueue(QV_BUF queue);
// Takes every record out of the queue; the non-empty ones become rows.
std::vector<GoodsRow> drainRows(QV_BUF queue);
// Empties the queue and fills it with the filler and the rows in order;
// returns the number of bytes queued.
uint32_t fillQueue(QV_BUF queue, const std::vector<GoodsRow> &rows);

// Why the register cannot take these rows ("Есть ошибки!" when the row
// check fails, the capacity message past 1999 rows); empty when it can.
// Runs the row check, so `table`'s VALID masks are refreshed.
QString uploadRefusal(GoodsTable &table, int rowsToUpload);

}  // namespace GoodsRecords
