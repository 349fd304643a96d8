// The window's backup and restore: the command line's backup file and
// record functions (Ubackup, SettingsIo), run in one session on a transfer
// worker so that the progress dialog and "Прервать" serve them as they serve
// the goods transfers. Settings go first; the goods follow as a download or
// an upload would move them.
#pragma once

#include <QString>

#include "Ubackup.h"
#include "Uexportthread.h"
#include "Uimportthread.h"

// Reads every settings record, then the goods into the queue (as the
// download does). The first progress notice (count 0) comes after the
// settings: a cancel there reads no goods.
class BackupThread : public ImportThread {
public:
    ~BackupThread() override { join(); }
    // Valid once joined.
    const RegisterSettings &settings() const { return m_settings; }
    bool settingsFailed() const { return !m_failFormat.isEmpty(); }
    // The message of a failed settings read, "%d" for the code.
    const QString &failFormat() const { return m_failFormat; }

protected:
    void exchange() override;

private:
    RegisterSettings m_settings;
    QString m_failFormat;
};

// Writes every settings record, then erases the goods area and writes the
// queued records (as the upload does). A cancel at the first progress
// notice (count 0, after the settings) leaves the goods untouched.
class RestoreThread : public ExportThread {
public:
    explicit RestoreThread(const RegisterSettings &settings) : m_settings(settings) {}
    ~RestoreThread() override { join(); }
    bool settingsFailed() const { return !m_failFormat.isEmpty(); }
    const QString &failFormat() const { return m_failFormat; }

protected:
    void exchange() override;

private:
    const RegisterSettings m_settings;
    QString m_failFormat;
};

namespace BackupText {

// What a restore would write, for the confirmation: the register it came
// from, when, and the counts of goods and settings records.
QString contents(const Backup &backup);
// Result lines.
QString backupResult(bool cancelled, bool settingsFailed, const QString &failFormat, int32_t result);
QString restoreResult(bool cancelled, bool settingsFailed, const QString &failFormat, int32_t result);

}  // namespace BackupText
