// goods get: the register's goods database as a CSV file, the window's download.
#include "Commands.h"
#include "GoodsTransfer.h"
#include "Ucsvfile.h"

namespace {

class GoodsGet : public Command {
public:
    GoodsGet()
        : Command(QStringLiteral("goods get"),
                  QStringLiteral("Загрузить товары из ККМ в файл CSV (INTCODE,NAME,BARCODE,DEPT,PRICE; "
                                 "Windows-1251). Без -o - в стандартный вывод.")) {}

protected:
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                   QStringLiteral("Файл CSV; для нескольких ККМ - папка, файл каждой "
                                                  "ККМ называется HOST_PORT.csv."),
                                   QStringLiteral("FILE"))};
    }

    // Without -o, the CSV goes to standard output, which is allowed only for a single register;
    // several registers need a folder.
    void prepare(const QCommandLineParser &parser) override {
        if (!parser.positionalArguments().isEmpty())
            throw UsageError(QStringLiteral("Лишние аргументы: %1").arg(parser.positionalArguments().join(' ')));
        m_output = parser.value(QStringLiteral("output"));
        if (m_output.isEmpty() && targets().size() > 1)
            throw UsageError(QStringLiteral("Для нескольких ККМ укажите папку: -o ПАПКА"));
    }

    // A failed download returns its message and nothing else. On success the message is reused in
    // the result, with the path appended when a file is written.
    RegisterResult runOn(const Target &target, JobContext &job) override {
        const GoodsDownload download = downloadGoods(target, job);
        if (!download.ok())
            return {false, download.message(), {}};
        // With no -o, the formatted CSV text is carried back in the result's third field instead
        // of being written to a file.
        if (m_output.isEmpty())
            return {true, download.message(), CsvGoodsFile::format(download.rows)};
        // For several registers outputPath turns the folder into a per-register HOST_PORT.csv
        // name.
        const QString path = outputPath(m_output, target, QStringLiteral(".csv"));
        CsvGoodsFile::write(path, download.rows);
        return {true, download.message() + QStringLiteral(": ") + path, {}};
    }

private:
    QString m_output;
};

}  // namespace

std::unique_ptr<Command> makeGoodsGet() { return std::make_unique<GoodsGet>(); }
