// Comparison with the register and the exchange log: the menu handlers.
#include <QString>
#include <memory>

#include "Fcompare.h"
#include "Fexchangelog.h"
#include "Fmain.h"
#include "Fprogress.h"
#include "Udialogs.h"
#include "Ugoodscompare.h"
#include "Ugoodstransfer.h"
#include "Uparams.h"

namespace {

using Queue = std::unique_ptr<Buffer, void (*)(QV_BUF)>;

}  // namespace

// Downloads the register's goods into a separate queue, then compares them with the rows taken
// from the window through viewRows and shows the result in TFmCompare.
void TFmMain::cmCompareClick() {
    guarded(this, [this] {
        // A queue of its own: the transfer queue and the table stay untouched.
        Queue queue(qv_buf_open(1, GoodsRecords::QueueSize), qv_buf_close);
        if (!queue)
            throw AppError(QStringLiteral("Не удалось открыть очередь обмена"));
        std::vector<GoodsRow> registerRows;
        {
            // The inner block destroys the progress dialog before the comparison window opens.
            TFmProgress dlg(this);
            dlg.startDownload(Uparams::address(), Uparams::port16(), GoodsRecords::SliceSize,
                              queue.get());
            dlg.setWindowTitle(QStringLiteral("Сравнение с ККМ: чтение товаров"));
            dlg.exec();
            // Cancel is checked first, so it gets its own message and no error code is shown.
            if (dlg.cancelled()) {
                dialogs().message(this, QStringLiteral("Сравнение прервано пользователем"));
                return;
            }
            if (dlg.resultCode() != 0) {
                dialogs().message(this, QStringLiteral("Ошибка %1 при загрузке данных").arg(dlg.resultCode()));
                return;
            }
            // The rows are drained only after a successful download. Any failure above returns
            // with nothing compared.
            registerRows = GoodsRecords::drainRows(queue.get());
        }
        TFmCompare window(GoodsCompare::compare(GoodsTransfer::viewRows(*this), registerRows), this);
        window.exec();
    });
}

// The log window is created on the first call and kept. Later calls show, raise and activate the
// same window.
void TFmMain::cmTraceClick() {
    if (!m_logWindow)
        m_logWindow = new TFmExchangeLog(m_exchangeLog, this);
    m_logWindow->show();
    m_logWindow->raise();
    m_logWindow->activateWindow();
}
