// restore: a backup file back into the register, through the editors'
// record writes and the window's goods upload.
#include <QFile>

#include "Commands.h"
#include "GoodsTransfer.h"
#include "Output.h"
#include "SettingsSession.h"
#include "Ubackup.h"

namespace {

class Restore : public Command {
public:
    Restore()
        : Command(QStringLiteral("restore"),
                  QStringLiteral("Записать в ККМ настройки и товары из файла копии. Файл проверяется "
                                 "целиком до отправки: поврежденный файл, другая версия или значения вне "
                                 "допустимых пределов отклоняются, ничего не отправляется.")) {}

protected:
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(QStringLiteral("goods"), QStringLiteral("Только товары.")),
                QCommandLineOption(QStringLiteral("settings"), QStringLiteral("Только настройки."))};
    }
    QList<Positional> positionals() const override {
        return {{QStringLiteral("FILE"), QStringLiteral("Файл копии (talvek backup)."), QStringLiteral("FILE")}};
    }

    void prepare(const QCommandLineParser &parser) override {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1)
            throw UsageError(QStringLiteral("Укажите один файл копии"));
        const bool goodsOnly = parser.isSet(QStringLiteral("goods"));
        const bool settingsOnly = parser.isSet(QStringLiteral("settings"));
        if (goodsOnly && settingsOnly)
            throw UsageError(QStringLiteral("--goods и --settings вместе не указываются"));
        // With neither flag both parts are restored; --goods clears m_settings and --settings
        // clears m_goods. The file is read in full whichever part is chosen.
        m_goods = !settingsOnly;
        m_settings = !goodsOnly;
        QFile file(args.first());
        if (!file.open(QIODevice::ReadOnly))
            throw UsageError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(args.first(), file.errorString()));
        m_backup = Backup::fromJson(file.readAll());
        // When only settings are restored, the goods rows are not checked at all.
        if (!m_goods)
            return;
        // Refusals name a row as goods[N], where N is the zero-based index into the backup's goods
        // array, because the backup has no file line numbers to give.
        const QStringList refused = refusalLines(m_backup.goods, [](int row) {
            return QStringLiteral("goods[%1]").arg(row);
        });
        if (!refused.isEmpty()) {
            for (const QString &line : refused)
                Output::instance().error(line);
            throw UsageError(QStringLiteral("Есть ошибки! Файл \"%1\" не отправлен").arg(args.first()));
        }
    }

    // Settings are written before goods. A failed or timed-out settings write returns at once, so
    // the goods upload is then never attempted on that register.
    RegisterResult runOn(const Target &target, JobContext &job) override {
        QStringList done;
        if (m_settings) {
            const WatchedSession written = writeSettings(target, job, SettingsIo::All, m_backup.settings);
            if (!written.outcome.ok() || written.timedOut)
                return {false, written.message(), {}};
            done << QStringLiteral("Выгрузка завершена");
        }
        if (m_goods) {
            const GoodsUpload upload = uploadGoods(target, job, m_backup.goods);
            if (!upload.ok())
                return {false, (done + QStringList{upload.message()}).join(QStringLiteral("; ")), {}};
            done << upload.message() + QStringLiteral(" (товаров: %1)").arg(m_backup.goods.size());
        }
        // Example with both parts succeeding: "Выгрузка завершена; <upload message> (товаров: N)".
        // With one part only, just that part's text appears.
        return {true, done.join(QStringLiteral("; ")), {}};
    }

private:
    Backup m_backup;
    bool m_goods = true;
    bool m_settings = true;
};

}  // namespace

std::unique_ptr<Command> makeRestore() { return std::make_unique<Restore>(); }
