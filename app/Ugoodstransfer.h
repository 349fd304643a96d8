// The main window's side of the goods transfers and goods files: what runs
// on the user-interface thread before and after the worker, and the copying
// of rows between the goods table (in the grid's display order) and packed
// records or file rows.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "Talvek_types.h"
#include "Ugoodsrecords.h"
#include "Ugoodstable.h"
#include "qvutils.h"

class TFmMain;
class TFmProgress;

namespace GoodsTransfer {

using GoodsRecords::MaxUploadRows;
using GoodsRecords::SliceSize;

// The download: empties the queue, runs `dlg` with an ImportThread, drains
// the queue into the table when records came and writes the result line.
// Returns once the completion notice has been handled and the worker ended.
void download(TFmMain &main, TFmProgress &dlg);

// The upload: the row check, the size check, the queue, then `dlg` with an
// ExportThread, and the result line. False when refused before connecting.
bool upload(TFmMain &main, TFmProgress &dlg);

// Result lines of the info panel, and packed records <-> rows.
using GoodsRecords::downloadResultText;
using GoodsRecords::goodsFromRow;
using GoodsRecords::rowFromGoods;
using GoodsRecords::uploadResultText;

// Empties the table and fills it with the non-empty records in the queue,
// taking them out; repainting of the grid is suspended meanwhile.
void drainQueue(TFmMain &main);

// Queues the filler and the rows of the grid view in display order; returns
// the number of bytes queued.
uint32_t prepareQueue(TFmMain &main);

// The rows the grid view presents, in its order; a field whose column the
// view lacks is left empty.
std::vector<GoodsRow> viewRows(const TFmMain &main);

// Replaces the table's rows with `rows`, repainting suspended.
void replaceRows(TFmMain &main, const std::vector<GoodsRow> &rows);

// Goods files: load (nothing when the file does not exist) and save; both
// set the current file name on success and throw AppError on failure with
// the table and the file name left as they were.
void loadFile(TFmMain &main, const QString &fileName);
void saveFile(TFmMain &main, const QString &fileName);

}  // namespace GoodsTransfer
