/*
 * Moves goods rows between the main window's memory table and the outside, either through a
 * network transfer run by the progress dialog over a shared queue buffer, or through CSV files.
 * Upload and save take the rows the view shows, in its order, with fields emptied when the
 * window's column index for them is negative. Download and load replace the whole table while the
 * grid's repainting is suspended.
 */
#include "Ugoodstransfer.h"

#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QTableView>

#include "Fmain.h"
#include "Fprogress.h"
#include "Ucsvfile.h"
#include "Udialogs.h"
#include "Uparams.h"

namespace GoodsTransfer {
namespace {

// Suspends the grid's repainting for a bulk change; restored on every path.
class RepaintSuspended {
public:
    explicit RepaintSuspended(QWidget *grid) : m_grid(grid) {
        if (m_grid) {
            // Remembers the previous state, so a nested suspension restores false rather than
            // true.
            m_wasEnabled = m_grid->updatesEnabled();
            m_grid->setUpdatesEnabled(false);
        }
    }
    ~RepaintSuspended() {
        if (m_grid)
            m_grid->setUpdatesEnabled(m_wasEnabled);
    }
    RepaintSuspended(const RepaintSuspended &) = delete;
    RepaintSuspended &operator=(const RepaintSuspended &) = delete;

private:
    QWidget *m_grid;
    bool m_wasEnabled = true;
};

}  // namespace

// Uses the proxy's row order, so the current sort and filter decide which rows go and in what
// order.
std::vector<GoodsRow> viewRows(const TFmMain &main) {
    const QSortFilterProxyModel *view = main.uiView;
    std::vector<GoodsRow> rows;
    rows.reserve(static_cast<size_t>(view->rowCount()));
    for (int r = 0; r < view->rowCount(); ++r) {
        GoodsRow row = main.dsMemTable->row(view->mapToSource(view->index(r, 0)).row());
        // A negative column index empties the field in the copied row; the table itself is left
        // unchanged.
        if (main.colIntcode < 0)
            row.intcode.reset();
        if (main.colName < 0)
            row.name.clear();
        if (main.colBarcode < 0)
            row.barcode.clear();
        if (main.colDept < 0)
            row.dept.reset();
        if (main.colPrice < 0)
            row.price.reset();
        rows.push_back(row);
    }
    return rows;
}

void replaceRows(TFmMain &main, const std::vector<GoodsRow> &rows) {
    // The table is cleared and refilled with the grid not repainting; the grid repaints once when
    // the guard restores its updates.
    RepaintSuspended suspended(main.uiGrid);
    main.dsMemTable->clear();
    main.dsMemTable->appendRows(rows);
}

void drainQueue(TFmMain &main) { replaceRows(main, GoodsRecords::drainRows(main.queue())); }

uint32_t prepareQueue(TFmMain &main) { return GoodsRecords::fillQueue(main.queue(), viewRows(main)); }

void download(TFmMain &main, TFmProgress &dlg) {
    QV_BUF queue = main.queue();
    // The queue is emptied first, so whatever it holds after exec comes from this download alone.
    GoodsRecords::emptyQueue(queue);
    dlg.startDownload(Uparams::address(), Uparams::port16(), SliceSize, queue);
    dlg.exec();
    // After a failure or a cancel the records read so far replace the
    // table; with none the table stays as it was.
    if (qv_buf_getused(queue) > 0)
        drainQueue(main);
    main.setInfoText(downloadResultText(dlg.cancelled(), dlg.resultCode()));
}

bool upload(TFmMain &main, TFmProgress &dlg) {
    const QString refusal = GoodsRecords::uploadRefusal(*main.dsMemTable, main.uiView->rowCount());
    // A non-empty refusal from GoodsRecords is shown and returns false with nothing sent.
    if (!refusal.isEmpty()) {
        dialogs().message(&main, refusal);
        return false;
    }
    prepareQueue(main);
    dlg.startUpload(Uparams::address(), Uparams::port16(), SliceSize, main.queue());
    dlg.exec();
    main.setInfoText(uploadResultText(dlg.cancelled(), dlg.resultCode()));
    return true;
}

void loadFile(TFmMain &main, const QString &fileName) {
    // A missing file is ignored without a message.
    if (!QFileInfo::exists(fileName))
        return;
    // Parsed in full first: a refused file leaves the table as it was.
    const std::vector<GoodsRow> rows = CsvGoodsFile::read(fileName);
    replaceRows(main, rows);
    main.setCurrentFileName(fileName);
}

void saveFile(TFmMain &main, const QString &fileName) {
    // Writes the rows the view shows, so rows hidden by a filter are not saved.
    CsvGoodsFile::write(fileName, viewRows(main));
    main.setCurrentFileName(fileName);
}

}  // namespace GoodsTransfer
