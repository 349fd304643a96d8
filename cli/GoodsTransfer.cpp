/*
 * Runs the goods download or upload of one register as a watched transfer over a queue opened for
 * that call, and words the result lines and the refusals found before an upload. The queue is a
 * unique_ptr with `qv_buf_close` as its deleter, so it is closed on every exit, throws included. A
 * download drains its rows from the queue after the transfer has ended. An upload fills the queue
 * before the worker starts and measures progress against the record count. Both call
 * `job.lastSessionClosed` once the count reaches its total, so the fleet can pass the place to
 * another register.
 */
#include "GoodsTransfer.h"

#include <memory>

#include "Ugoodscheck.h"
#include "Ugoodsrecords.h"
#include "Uexportthread.h"
#include "Uimportthread.h"
#include "qvutils.h"

namespace {

using Queue = std::unique_ptr<Buffer, void (*)(QV_BUF)>;

Queue openQueue() {
    // A null buffer from `qv_buf_open` becomes an AppError, so callers never get an empty queue.
    Queue queue(qv_buf_open(1, GoodsRecords::QueueSize), qv_buf_close);
    if (!queue)
        throw AppError(QStringLiteral("Не удалось открыть очередь обмена"));
    return queue;
}

}  // namespace

QString GoodsDownload::message() const {
    QString line = explain(GoodsRecords::downloadResultText(false, result));
    // The goods count is added only on success, for example "… (товаров: 120)".
    if (ok())
        line += QStringLiteral(" (товаров: %1)").arg(rows.size());
    return line;
}

GoodsDownload downloadGoods(const Target &target, const JobContext &job) {
    Queue queue = openQueue();
    ImportThread worker;
    GoodsDownload download;
    // Assigns through the base reference, so only the WatchedTransfer fields are copied in; `rows`
    // is filled after the transfer.
    static_cast<WatchedTransfer &>(download) = runWatchedTransfer(
        worker, target, queue.get(), job.timeoutS,
        [&](uint32_t count) {
            // The download reports against the fixed `TransferWorker::FullCount` as its total, and
            // reaching it marks the last session as closed.
            job.progress(count, TransferWorker::FullCount);
            if (count >= TransferWorker::FullCount)
                job.lastSessionClosed();  // only the close and the pause are left
        });
    // runWatchedTransfer has joined the worker by now, so the queue is no longer written while it
    // is drained.
    download.rows = GoodsRecords::drainRows(queue.get());
    return download;
}

QString GoodsUpload::message() const { return explain(GoodsRecords::uploadResultText(false, result)); }

GoodsUpload uploadGoods(const Target &target, const JobContext &job, const std::vector<GoodsRow> &rows) {
    Queue queue = openQueue();
    // The filled amount divided by the goods record size is the record count. For example, three
    // records' worth gives 3, the total that progress and the closing check use.
    const uint32_t records = GoodsRecords::fillQueue(queue.get(), rows) / TALVEK_GOODS_SIZE;
    ExportThread worker;
    GoodsUpload upload;
    static_cast<WatchedTransfer &>(upload) = runWatchedTransfer(
        worker, target, queue.get(), job.timeoutS, [&](uint32_t count) {
            job.progress(count, records);
            if (count >= records)
                job.lastSessionClosed();  // only the close and the pause are left
        });
    return upload;
}

QStringList refusalLines(const std::vector<GoodsRow> &rows, const std::function<QString(int row)> &where) {
    QStringList lines;
    for (const GoodsRefusal &refusal : GoodsCheck::refusals(rows)) {
        // A negative row marks a refusal about the whole set, printed as its reason alone. Any
        // other refusal is prefixed with `where(row)` and the field name.
        if (refusal.row < 0)
            lines << refusal.reason;
        else
            lines << QStringLiteral("%1: %2: %3")
                         .arg(where(refusal.row), GoodsTable::fieldName(refusal.field), refusal.reason);
    }
    return lines;
}
