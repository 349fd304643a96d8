/*
 * Runs the window's backup and restore as transfer-thread exchanges and builds their result texts.
 * BackupThread reads every settings record into m_settings through SettingsIo, then continues with
 * ImportThread's goods download; RestoreThread writes its held settings, then continues with
 * ExportThread's goods upload. A failed settings step keeps its message format in m_failFormat, so
 * the caller can tell a settings failure from a goods failure. The BackupText functions turn a
 * Backup, or a joined thread's outcome, into the Russian lines shown to the user.
 */
#include "Ubackupthreads.h"

#include <QJsonArray>
#include <QJsonObject>

#include "Ugoodsrecords.h"

void BackupThread::exchange() {
    QString failFormat;
    // A nonzero code stops before the goods and stores the format, whose non-emptiness is what
    // settingsFailed() reports.
    m_lastResult = SettingsIo::read(m_session, SettingsIo::All, m_settings, failFormat);
    if (m_lastResult != 0) {
        m_failFormat = failFormat;
        return;
    }
    // The count-0 notice between the two steps is the dialog's first chance to cancel; setting
    // m_cancel here skips the goods step entirely.
    m_cancel = notifyProgress(0);
    if (!m_cancel)
        ImportThread::exchange();
}

void RestoreThread::exchange() {
    QString failFormat;
    m_lastResult = SettingsIo::write(m_session, SettingsIo::All, m_settings, failFormat);
    if (m_lastResult != 0) {
        m_failFormat = failFormat;
        return;
    }
    m_cancel = notifyProgress(0);
    if (!m_cancel)
        ExportThread::exchange();
}

namespace BackupText {
namespace {

// Every "%d" in the format becomes the decimal code, e.g. "code %d" with 5 gives "code 5".
QString failed(const QString &format, int32_t result) {
    return QString(format).replace(QLatin1String("%d"), QString::number(result));
}

}  // namespace

QString contents(const Backup &backup) {
    const RegisterSettings &s = backup.settings;
    // Counts come from the same decoded sections that show --json prints: with 8 cashiers, 16
    // departments and 5 taxes, plus limits, 3 texts and network, the total is 34.
    const int cashiers = int(BackupSections::cashiers(s).value(QStringLiteral("list")).toArray().size());
    const int depts = int(BackupSections::departments(s).size());
    const int taxes = int(BackupSections::taxes(s).size());
    const int texts = 3;  // org info, header, footer
    // An empty host means the source is unknown, which avoids showing ":0".
    const QString from = backup.source.host.isEmpty()
                             ? QStringLiteral("не указана")
                             : QStringLiteral("%1:%2").arg(backup.source.host).arg(backup.source.port);
    return QStringLiteral("ККМ: %1\nДата копии: %2\nТоваров: %3\n"
                          "Записей настроек: %4 (кассиров %5, отделов %6, налогов %7, ограничения 1, "
                          "текстов %8, сеть 1)")
        .arg(from, backup.source.created.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
        .arg(backup.goods.size())
        .arg(cashiers + depts + taxes + 1 + texts + 1)
        .arg(cashiers)
        .arg(depts)
        .arg(taxes)
        .arg(texts);
}

// Checks go in order: a cancel, then a settings failure, then the goods download's own result
// text.
QString backupResult(bool cancelled, bool settingsFailed, const QString &failFormat, int32_t result) {
    if (cancelled)
        return QStringLiteral("Резервное копирование прервано пользователем, файл не записан");
    if (settingsFailed)
        return failed(failFormat, result);
    return GoodsRecords::downloadResultText(false, result);
}

// A cancel may come after the settings or part of the goods were written, hence the advice to
// restore again; code 0 gives the completion line.
QString restoreResult(bool cancelled, bool settingsFailed, const QString &failFormat, int32_t result) {
    if (cancelled)
        return QStringLiteral("Восстановление прервано пользователем. Настройки и товары ККМ могут быть "
                              "записаны не полностью: восстановите копию ещё раз");
    if (settingsFailed)
        return failed(failFormat, result);
    if (result != 0)
        return GoodsRecords::uploadResultText(false, result);
    return QStringLiteral("Восстановление из копии завершено");
}

}  // namespace BackupText
