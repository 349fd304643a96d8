// Goods CSV files: the text written, reading it back, and files refused
// with the table and the current file name left as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <limits>

#include <QFile>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <memory>

#include "AppTestSupport.h"
#include "Fmain.h"
#include "Ucodepage.h"
#include "Ucsvfile.h"
#include "Ugoodstable.h"
#include "Ugoodsview.h"

namespace {

// Empty optionals stand for cells left empty in a CSV row.
GoodsRow row(std::optional<qint32> intcode, const QString &name, const QString &barcode,
             std::optional<qint32> dept, std::optional<qint64> price) {
    GoodsRow r;
    r.intcode = intcode;
    r.name = name;
    r.barcode = barcode;
    r.dept = dept;
    r.price = price;
    return r;
}

// Compares the model's rows with `want` field by field, after checking the counts match.
void expectSameRows(const GoodsTableModel &table, const std::vector<GoodsRow> &want) {
    ASSERT_EQ(table.rowCount(), static_cast<int>(want.size()));
    for (int i = 0; i < table.rowCount(); ++i) {
        SCOPED_TRACE(i);
        const GoodsRow &got = table.row(i);
        EXPECT_EQ(got.intcode, want[i].intcode);
        EXPECT_EQ(got.name, want[i].name);
        EXPECT_EQ(got.barcode, want[i].barcode);
        EXPECT_EQ(got.dept, want[i].dept);
        EXPECT_EQ(got.price, want[i].price);
    }
}

// No emulator is needed: the main window and scripted dialogs only read and write local files.
class CsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        main = std::make_unique<TFmMain>();
    }

    // Every file lives in the temporary directory, which is removed with the fixture.
    QString path(const QString &name) const { return dir.filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readFile(const QString &name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Queues the answer for the file dialog, then runs the menu handler that asks for it.
    void saveAs(const QString &name) {
        dialogs.fileNames.push_back(path(name));
        main->cmSaveFileAsClick();
    }

    void open(const QString &name) {
        dialogs.fileNames.push_back(path(name));
        main->cmOpenFileClick();
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFmMain> main;
};

const std::vector<GoodsRow> &sampleRows() {
    // The rows cover a comma in a name, embedded quotes, a CR LF inside a name, a barcode with
    // spaces, a fully empty row and a large price. Each of these needs quoting or empty cells in
    // the file.
    static const std::vector<GoodsRow> rows = {
        row(1, QStringLiteral("Молоко, 3.2%"), QStringLiteral("4600000000001"), 2, 123400),
        row(2, QStringLiteral("Сыр \"Российский\""), QString(), 16, 1),
        row(-5, QStringLiteral("Две\r\nстроки"), QStringLiteral(" 12 "), -1, -15000),
        row(std::nullopt, QString(), QString(), std::nullopt, std::nullopt),
        row(100000, QStringLiteral("Ёлка"), QStringLiteral("12345678"), 0, 9999999900),
    };
    return rows;
}

TEST_F(CsvTest, SaveWritesHeaderAndQuotedWindows1251Text) {
    main->dsMemTable->appendRows(sampleRows());
    saveAs(QStringLiteral("goods.csv"));

    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    // Prices in ten-thousandths are written with at least two decimals and more only when needed:
    // 123400 → 12.34, 1 → 0.0001, -15000 → -1.50. Fields holding commas, quotes, line breaks or
    // edge spaces are quoted, with quotes doubled.
    const QString expected = QStringLiteral(
        "INTCODE,NAME,BARCODE,DEPT,PRICE\r\n"
        "1,\"Молоко, 3.2%\",4600000000001,2,12.34\r\n"
        "2,\"Сыр \"\"Российский\"\"\",,16,0.0001\r\n"
        "-5,\"Две\r\nстроки\",\" 12 \",-1,-1.50\r\n"
        ",,,,\r\n"
        "100000,Ёлка,12345678,0,999999.99\r\n");
    // The whole file is compared as Windows-1251 bytes, CR LF line ends included.
    EXPECT_EQ(readFile(QStringLiteral("goods.csv")), toAnsi(expected));
    EXPECT_EQ(main->currentFileName(), path(QStringLiteral("goods.csv")));
}

TEST_F(CsvTest, LoadGivesBackWhatWasSaved) {
    main->dsMemTable->appendRows(sampleRows());
    saveAs(QStringLiteral("goods.csv"));
    main->dsMemTable->clear();
    // A row already in the table must be replaced by the loaded rows, not kept in front of them.
    main->dsMemTable->appendRow(row(9, QStringLiteral("Правка"), QString(), 1, 1));
    open(QStringLiteral("goods.csv"));

    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    expectSameRows(*main->dsMemTable, sampleRows());
}

TEST_F(CsvTest, SaveFollowsTheViewsOrderAndFilter) {
    main->dsMemTable->appendRows({row(3, QStringLiteral("В"), QString(), 1, 10000),
                                  row(1, QStringLiteral("Скрыт"), QString(), 1, 10000),
                                  row(2, QStringLiteral("А"), QString(), 1, 10000)});
    // The custom filter hides names containing "Скрыт"; with ascending sort by name, the file gets
    // А then В and leaves out the hidden row.
    ColumnFilter hide;
    hide.kind = ColumnFilter::Custom;
    hide.first = {FilterOp::NotContains, QStringLiteral("Скрыт")};
    static_cast<GoodsView *>(main->uiView)->setColumnFilter(GoodsTableModel::NAME, hide);
    main->uiView->sort(GoodsTableModel::NAME, Qt::AscendingOrder);
    saveAs(QStringLiteral("view.csv"));
    EXPECT_EQ(readFile(QStringLiteral("view.csv")),
              toAnsi(QStringLiteral("INTCODE,NAME,BARCODE,DEPT,PRICE\r\n"
                                    "2,А,,1,1.00\r\n3,В,,1,1.00\r\n")));
}

TEST_F(CsvTest, EmptyTableSavesTheHeaderOnlyAndLoadsEmpty) {
    saveAs(QStringLiteral("empty.csv"));
    EXPECT_EQ(readFile(QStringLiteral("empty.csv")), QByteArray("INTCODE,NAME,BARCODE,DEPT,PRICE\r\n"));
    main->dsMemTable->appendRow(row(9, QStringLiteral("Правка"), QString(), 1, 1));
    // Opening a header-only file empties the table, dropping the row added before.
    open(QStringLiteral("empty.csv"));
    EXPECT_EQ(main->dsMemTable->rowCount(), 0);
}

TEST_F(CsvTest, LongTextsAreCutToTheFieldSizes) {
    const QString name40 = QStringLiteral("Наименование длиной ровно сорок символов");
    ASSERT_EQ(name40.size(), 40);
    // The header's case and surrounding spaces do not matter, LF line ends are accepted, and blank
    // or whitespace-only lines are skipped. The 14-digit barcode is cut to 13 and the price 5
    // becomes 50000.
    writeFile(QStringLiteral("long.csv"),
              toAnsi(QStringLiteral("intcode, name ,BARCODE,DEPT,PRICE\n7,%1,46000000000012,3,5\n\n \t\n")
                         .arg(name40)));
    open(QStringLiteral("long.csv"));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    expectSameRows(*main->dsMemTable,
                   {row(7, name40.left(31), QStringLiteral("4600000000001"), 3, 50000)});
}

TEST_F(CsvTest, RefusedFileLeavesTableAndFileNameAsTheyWere) {
    struct Case {
        const char *text;
        const char *where;  // part of the message besides the file name
    };
    const Case cases[] = {
        {"INTCODE\tNAME\tBARCODE\tDEPT\tPRICE\r\n1\ta\t\t1\t1\r\n", "INTCODE,NAME,BARCODE,DEPT,PRICE"},
        {"INTCODE;NAME,BARCODE;DEPT,PRICE\r\n1;a,;1,1\r\n", "INTCODE,NAME,BARCODE,DEPT,PRICE"},
        {"", "INTCODE,NAME,BARCODE,DEPT,PRICE"},
        {"INTCODE,NAME,BARCODE,DEPT,PRICE\r\n1,a,,1,1\r\n2,\"open,,1,1\r\n3,c,,1,1\r\n", "строка 3"},
        {"INTCODE,NAME,BARCODE,DEPT,PRICE\r\n1,a,,1\r\n", "строка 2"},
        {"INTCODE,NAME,BARCODE,DEPT,PRICE\r\n1,\"a\r\nb\",,1,1\r\nx,a,,1,1\r\n", "строка 4"},
        {"INTCODE,NAME,BARCODE,DEPT,PRICE\r\n1,a,,1,12.3.4\r\n", "строка 2"},
        {"INTCODE,NAME,BARCODE,DEPT,PRICE\r\n99999999999,a,,1,1\r\n", "строка 2"},
    };
    main->dsMemTable->appendRow(row(9, QStringLiteral("Правка"), QString(), 1, 1));
    // Saving first gives a current file name that a refused open must not change.
    saveAs(QStringLiteral("current.csv"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.clear();
        writeFile(QStringLiteral("bad.csv"), c.text);
        open(QStringLiteral("bad.csv"));
        ASSERT_EQ(dialogs.errors().size(), 1);
        EXPECT_TRUE(dialogs.errors()[0].contains(path(QStringLiteral("bad.csv"))));
        EXPECT_TRUE(dialogs.errors()[0].contains(QString::fromUtf8(c.where)))
            << dialogs.errors()[0].toStdString();
        expectSameRows(*main->dsMemTable, {row(9, QStringLiteral("Правка"), QString(), 1, 1)});
        EXPECT_EQ(main->currentFileName(), path(QStringLiteral("current.csv")));
    }
}

TEST_F(CsvTest, MissingFileIsIgnoredAndUnwritableOneReported) {
    main->dsMemTable->appendRow(row(9, QStringLiteral("Правка"), QString(), 1, 1));
    open(QStringLiteral("gone.csv"));
    // A missing file is skipped silently: the file dialog is the only call and the table keeps its
    // row.
    EXPECT_TRUE(dialogs.calls.size() == 1 && dialogs.errors().isEmpty());
    EXPECT_EQ(main->dsMemTable->rowCount(), 1);

    // A path in a directory that does not exist is reported with its name, and no current file
    // name is taken.
    saveAs(QStringLiteral("no-such-dir/goods.csv"));
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].contains(path(QStringLiteral("no-such-dir/goods.csv"))));
    EXPECT_TRUE(main->currentFileName().isEmpty());
}

// A folder in which no file can be created, even by root: immutable.
// Returns false when the file system or the rights do not allow it.
bool setImmutable(const QString &folder, bool on) {
    // O_DIRECTORY makes the open fail unless the path is a directory.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flag is changed on the flags read back, so other attributes stay. If reading fails, `ok`
    // is false and setting is not tried.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(CsvTest, SaveWritesInPlaceWhereNoNewFileCanBeCreated) {
    // The file exists before the folder is made immutable, so the save can only write into it in
    // place.
    writeFile(QStringLiteral("goods.csv"), "old");
    main->dsMemTable->appendRows({row(1, QStringLiteral("Хлеб"), QString(), 1, 10000)});
    if (!setImmutable(dir.path(), true))
        GTEST_SKIP() << "cannot make a folder immutable here";
    QFile probe(path(QStringLiteral("probe")));
    // An attempt to create a new file, which must fail in the immutable folder.
    const bool created = probe.open(QIODevice::WriteOnly);
    saveAs(QStringLiteral("goods.csv"));
    // The flag is cleared before the assertion, so the temporary directory can still be removed if
    // the test stops there.
    setImmutable(dir.path(), false);
    ASSERT_FALSE(created);

    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    EXPECT_EQ(readFile(QStringLiteral("goods.csv")),
              toAnsi(QStringLiteral("INTCODE,NAME,BARCODE,DEPT,PRICE\r\n1,Хлеб,,1,1.00\r\n")));
    EXPECT_EQ(main->currentFileName(), path(QStringLiteral("goods.csv")));
}

TEST_F(CsvTest, SaveAsksForANameOnlyUntilThereIsOne) {
    main->dsMemTable->appendRow(row(9, QStringLiteral("Правка"), QString(), 1, 1));
    // No file name is queued, so the save dialog gets no answer and nothing is saved.
    main->cmSaveFileClick();  // cancelled
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::SaveFile);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Файлы CSV (*.csv);;Все файлы (*.*)"));
    EXPECT_EQ(dialogs.calls[0].suffix, QStringLiteral("csv"));
    EXPECT_TRUE(main->currentFileName().isEmpty());

    dialogs.fileNames.push_back(path(QStringLiteral("a.csv")));
    main->cmSaveFileClick();
    main->dsMemTable->appendRow(row(10, QStringLiteral("Ещё"), QString(), 1, 1));
    // With a current file name the save writes straight to it. The file then holds the header and
    // both rows: three line feeds.
    main->cmSaveFileClick();  // no question: same file
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(main->currentFileName(), path(QStringLiteral("a.csv")));
    EXPECT_EQ(readFile(QStringLiteral("a.csv")).count('\n'), 3);
}

TEST(CsvPrice, TextToTenThousandths) {
    // Points or commas are both accepted and spaces are trimmed. The fifth decimal rounds half up
    // (0.00005 → 1, 0.00004 → 0), and exponents are read. The largest qint64 fits exactly and one
    // more is refused, as are empty, non-numeric, doubled-point, bare-exponent, infinite and
    // sign-only texts.
    const struct {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        {"12.34", 123400},      {"12,34", 123400},   {" 5 ", 50000},
        {"-1.5", -15000},       {"+.5", 5000},       {"0.00005", 1},
        {"0.00004", 0},         {"1e3", 10000000},   {"1.5E-2", 150},
        {"922337203685477.5807", 9223372036854775807LL},
        {"922337203685477.5808", std::nullopt},
        {"", std::nullopt},     {"abc", std::nullopt}, {"1.2.3", std::nullopt},
        {"1e", std::nullopt},   {"inf", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvGoodsFile::parsePrice(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(CsvPrice, TenThousandthsToTextWithAPoint) {
    // Always a point, at least two decimals and extra ones only when nonzero: 5 → 0.0005,
    // 1234567890 → 123456.789. The smallest qint64 is written in full, with no overflow on
    // negation.
    const struct {
        qint64 value;
        const char *text;
    } cases[] = {
        {123400, "12.34"}, {5, "0.0005"}, {0, "0.00"}, {-10000, "-1.00"}, {1234567890, "123456.789"},
        {std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvGoodsFile::formatPrice(c.value), QString::fromLatin1(c.text)) << c.value;
}

}  // namespace
