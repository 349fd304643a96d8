// backup: the register's whole set-up and goods in one JSON file.
#include <QDateTime>
#include <QSaveFile>

#include "Commands.h"
#include "GoodsTransfer.h"
#include "SettingsSession.h"
#include "Ubackup.h"

namespace {

// The backup command. prepare() checks the arguments once, then runOn() runs for each target and
// writes one JSON file per register.
class BackupCommand : public Command {
public:
    BackupCommand()
        : Command(QStringLiteral("backup"),
                  QStringLiteral("Сохранить все настройки ККМ (кассиры, отделы, налоги, ограничения, "
                                 "тексты, сеть) и ее товары в файл JSON (docs/backup-format.md).")) {}

protected:
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                   QStringLiteral("Файл копии; для нескольких ККМ - папка, файл каждой "
                                                  "ККМ называется HOST_PORT.json."),
                                   QStringLiteral("FILE"))};
    }

    // Unlike goods get, -o is required even for one register, and no positional arguments are
    // accepted.
    void prepare(const QCommandLineParser &parser) override {
        if (!parser.positionalArguments().isEmpty())
            throw UsageError(QStringLiteral("Лишние аргументы: %1").arg(parser.positionalArguments().join(' ')));
        m_output = parser.value(QStringLiteral("output"));
        if (m_output.isEmpty())
            throw UsageError(QStringLiteral("Укажите файл копии: -o FILE"));
    }

    // Reads every settings group first, then downloads the goods. A failure in either step returns
    // that step's message, and no file is written.
    RegisterResult runOn(const Target &target, JobContext &job) override {
        Backup backup;
        // The source records the host, the port and the UTC time at which this register's backup
        // began.
        backup.source = {target.host, target.port, QDateTime::currentDateTimeUtc()};
        const WatchedSession read = readSettings(target, job, SettingsIo::All, backup.settings);
        // A read that timed out counts as a failure even when its outcome reports success.
        if (!read.outcome.ok() || read.timedOut)
            return {false, read.message(), {}};
        const GoodsDownload download = downloadGoods(target, job);
        if (!download.ok())
            return {false, download.message(), {}};
        backup.goods = download.rows;
        const QString path = outputPath(m_output, target, QStringLiteral(".json"));
        const QByteArray bytes = backup.toJson();
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // short write or an open failure leaves any existing file untouched.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return {false, QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()), {}};
        return {true, QStringLiteral("Копия записана: %1 (товаров: %2)").arg(path).arg(backup.goods.size()), {}};
    }

private:
    QString m_output;
};

}  // namespace

std::unique_ptr<Command> makeBackup() { return std::make_unique<BackupCommand>(); }
