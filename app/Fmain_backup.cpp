// "Резервная копия ККМ..." and "Восстановить из копии...": the backup file
// of talvek backup / restore, taken and written back from the window. The
// file's rules are core's (Ubackup); the exchanges run on a worker behind
// the progress dialog.
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

#include "Fmain.h"
#include "Fprogress.h"
#include "Ubackupthreads.h"
#include "Udialogs.h"
#include "Ugoodscheck.h"
#include "Ugoodsrecords.h"
#include "Uparams.h"

namespace {

using Queue = std::unique_ptr<Buffer, void (*)(QV_BUF)>;

// One filter string is built on first use and shared by the save and open dialogs.
const QString &backupFilter() {
    static const QString filter = QStringLiteral("Резервные копии (*.json);;Все файлы (*.*)");
    return filter;
}

// qv_buf_close is the deleter, so the queue is closed on every way out of a handler, thrown
// AppError included. A null handle is turned into an AppError instead of being used.
Queue openQueue() {
    Queue queue(qv_buf_open(1, GoodsRecords::QueueSize), qv_buf_close);
    if (!queue)
        throw AppError(QStringLiteral("Не удалось открыть очередь обмена"));
    return queue;
}

// QSaveFile replaces the target only on commit, so a failed open, a short write or a failed commit
// leaves any existing file untouched. Each of these throws with the file name and errorString.
void writeFile(const QString &fileName, const QByteArray &bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, file.errorString()));
}

// Reads and checks the whole file before anything is sent; throws AppError.
Backup readBackup(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    Backup backup = Backup::fromJson(file.readAll());
    // The whole goods list is checked before any queue is opened or any question is asked.
    const std::vector<GoodsRefusal> refused = GoodsCheck::refusals(backup.goods);
    if (!refused.empty()) {
        QStringList lines{QStringLiteral("Есть ошибки! Файл \"%1\" не отправлен").arg(fileName)};
        // At most ten refusals are listed. For example, 13 refusals give the heading, ten lines
        // and "... всего ошибок: 13".
        for (size_t i = 0; i < refused.size() && i < 10; ++i) {
            const GoodsRefusal &r = refused[i];
            // A refusal with a negative row is not tied to a goods entry and shows only its
            // reason. The others show goods[row], the field name and the reason.
            lines << (r.row < 0 ? r.reason
                                : QStringLiteral("goods[%1]: %2: %3")
                                      .arg(r.row)
                                      .arg(GoodsTable::fieldName(r.field), r.reason));
        }
        if (refused.size() > 10)
            lines << QStringLiteral("... всего ошибок: %1").arg(refused.size());
        throw AppError(lines.join(QLatin1Char('\n')));
    }
    return backup;
}

}  // namespace

// Asks for the target file, runs BackupThread to read the register's settings and its goods into a
// fresh queue, and writes both to JSON together with the address, port and UTC time of the run.
void TFmMain::cmBackupClick() {
    guarded(this, [this] {
        const QString fileName = dialogs().saveFileName(this, QStringLiteral("Резервная копия ККМ"),
                                                        backupFilter(), QStringLiteral("json"), QString());
        if (fileName.isEmpty())
            return;
        Queue queue = openQueue();
        Backup backup;
        backup.source = {Uparams::address(), Uparams::port16(), QDateTime::currentDateTimeUtc()};
        TFmProgress dlg(this);
        auto *worker = new BackupThread;
        // The dialog releases its worker when it closes: take what it read at completion.
        QString failFormat;
        // The lambda captures locals by reference. These live until the handler returns, which is
        // after exec. The dialog is the connection's context, so the connection goes with it.
        QObject::connect(&dlg, &TFmProgress::completionHandled, &dlg, [&] {
            backup.settings = worker->settings();
            failFormat = worker->failFormat();
        });
        // The backup passes TransferWorker::FullCount, while the restore passes the number of
        // records it filled.
        dlg.startTransfer(worker, QStringLiteral("Резервная копия ККМ"), Uparams::address(), Uparams::port16(),
                          GoodsRecords::SliceSize, queue.get(), TransferWorker::FullCount);
        dlg.exec();
        // A cancel or a nonzero result writes no file. The info line tells whether a failure
        // format was reported.
        if (dlg.cancelled() || dlg.resultCode() != 0) {
            setInfoText(BackupText::backupResult(dlg.cancelled(), !failFormat.isEmpty(), failFormat,
                                                 dlg.resultCode()));
            return;
        }
        // The goods are drained only after a successful exchange, so the file holds the settings
        // and goods of the same run.
        backup.goods = GoodsRecords::drainRows(queue.get());
        writeFile(fileName, backup.toJson());
        setInfoText(QStringLiteral("Копия записана: %1 (товаров: %2)").arg(fileName).arg(backup.goods.size()));
    });
}

// Reads and checks the file, shows its contents and asks for confirmation, then fills a queue with
// the goods and runs RestoreThread with the file's settings.
void TFmMain::cmRestoreClick() {
    guarded(this, [this] {
        const QString fileName = dialogs().openFileName(this, QStringLiteral("Восстановить из копии"),
                                                        backupFilter(), QStringLiteral("json"));
        if (fileName.isEmpty())
            return;
        const Backup backup = readBackup(fileName);
        const QString question =
            BackupText::contents(backup) +
            QStringLiteral("\n\nЗаписать в ККМ %1:%2? Её настройки и товары будут заменены.")
                .arg(Uparams::address())
                .arg(Uparams::port16());
        // Any answer but Yes stops the restore before a queue is opened.
        if (dialogs().confirm(this, QStringLiteral("Восстановить из копии"), question) != Answer::Yes)
            return;
        Queue queue = openQueue();
        // fillQueue's result is divided by the record size. For example, 5 × TALVEK_GOODS_SIZE
        // tells the transfer 5 records.
        const uint32_t records = GoodsRecords::fillQueue(queue.get(), backup.goods) / TALVEK_GOODS_SIZE;
        TFmProgress dlg(this);
        auto *worker = new RestoreThread(backup.settings);
        QString failFormat;
        QObject::connect(&dlg, &TFmProgress::completionHandled, &dlg,
                         [&] { failFormat = worker->failFormat(); });
        dlg.startTransfer(worker, QStringLiteral("Восстановление из копии"), Uparams::address(),
                          Uparams::port16(), GoodsRecords::SliceSize, queue.get(), records);
        dlg.exec();
        // Unlike the backup, the result line is set on success, cancel and failure alike.
        setInfoText(BackupText::restoreResult(dlg.cancelled(), !failFormat.isEmpty(), failFormat,
                                              dlg.resultCode()));
    });
}
