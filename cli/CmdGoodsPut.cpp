// goods put: a CSV file into the register, the window's upload; or only its check.
#include "Commands.h"
#include "GoodsTransfer.h"
#include "Output.h"
#include "Ucsvfile.h"

namespace {

class GoodsPut : public Command {
public:
    GoodsPut()
        : Command(QStringLiteral("goods put"),
                  QStringLiteral("Выгрузить товары из файла CSV в ККМ, заменив ее базу товаров. Строки "
                                 "проверяются как в окне программы; при ошибках ничего не отправляется.")) {}

protected:
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(QStringLiteral("check"),
                                   QStringLiteral("Только проверить файл, ничего не отправлять."))};
    }
    QList<Positional> positionals() const override {
        return {{QStringLiteral("FILE.csv"), QStringLiteral("Файл товаров."), QStringLiteral("FILE.csv")}};
    }
    // With --check this returns false, so execute stops with status 0 once prepare has succeeded
    // and contacts no register. m_checkOnly must therefore be set in prepare, which execute calls
    // before it asks.
    bool needsRegisters() const override { return !m_checkOnly; }

    void prepare(const QCommandLineParser &parser) override {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1)
            throw UsageError(QStringLiteral("Укажите один файл CSV"));
        m_checkOnly = parser.isSet(QStringLiteral("check"));
        std::vector<int> lines;
        // read fills `lines` in step with the returned rows. The row index that refusalLines
        // passes to the lambda then maps to the row's line number in the file, and that number is
        // what the error messages show.
        m_rows = CsvGoodsFile::read(args.first(), &lines);
        const QStringList refused = refusalLines(m_rows, [&](int row) {
            return QStringLiteral("строка %1").arg(lines[static_cast<size_t>(row)]);
        });
        // Each refusal is printed as its own stderr line. The UsageError makes execute return
        // status 2 before any register is contacted, so a file with any bad row sends nothing at
        // all.
        if (!refused.isEmpty()) {
            for (const QString &line : refused)
                Output::instance().error(line);
            throw UsageError(QStringLiteral("Есть ошибки! Файл \"%1\" не отправлен").arg(args.first()));
        }
        if (m_checkOnly)
            Output::instance().message(
                QStringLiteral("Файл \"%1\" проверен: товаров %2, ошибок нет").arg(args.first()).arg(m_rows.size()));
    }

    RegisterResult runOn(const Target &target, JobContext &job) override {
        // Every register gets the same m_rows. runOn may run on several fleet threads at once, and
        // it only reads the rows that prepare filled.
        const GoodsUpload upload = uploadGoods(target, job, m_rows);
        QString message = upload.message();
        if (upload.ok())
            message += QStringLiteral(" (товаров: %1)").arg(m_rows.size());
        return {upload.ok(), message, {}};
    }

private:
    bool m_checkOnly = false;
    std::vector<GoodsRow> m_rows;
};

}  // namespace

std::unique_ptr<Command> makeGoodsPut() { return std::make_unique<GoodsPut>(); }
