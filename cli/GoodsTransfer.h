// The goods download and upload of one register, as the window runs them:
// the same workers, queue, slice size and pause after closing.
#pragma once

#include <vector>

#include "Command.h"
#include "Ugoodsrows.h"
#include "Watch.h"

struct GoodsDownload : WatchedTransfer {
    std::vector<GoodsRow> rows;  // the non-empty records, in register order
    bool ok() const { return !timedOut && result == 0; }
    QString message() const;     // the window's result line
};

GoodsDownload downloadGoods(const Target &target, const JobContext &job);

struct GoodsUpload : WatchedTransfer {
    bool ok() const { return !timedOut && result == 0; }
    QString message() const;
};

// `rows` must have passed GoodsCheck.
GoodsUpload uploadGoods(const Target &target, const JobContext &job, const std::vector<GoodsRow> &rows);

// "строка 5: PRICE: Некорректное значение поля <Цена>" per refusal; `where`
// names row i (a CSV line, a backup's goods[i]).
QStringList refusalLines(const std::vector<GoodsRow> &rows, const std::function<QString(int row)> &where);
