// Goods files from spreadsheets: a Russian-locale export (semicolons, a
// decimal comma) and UTF-8 with a byte-order mark load with the same values
// as the file the utility writes; the file written stays in its own format.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "Fmain.h"
#include "GoodsTransferSupport.h"
#include "Ucodepage.h"
#include "Ugoodstable.h"

namespace {

// The UTF-8 byte-order mark, put in front of UTF-8 text to build the BOM cases below.
const QByteArray Bom("\xEF\xBB\xBF");

// The same goods in each form: quoting, an empty barcode, Cyrillic names.
const QString CommaText = QStringLiteral(
    "INTCODE,NAME,BARCODE,DEPT,PRICE\r\n"
    "1,\"Молоко, 3.2%\",4600000000001,2,45.90\r\n"
    "2,\"Сыр \"\"Российский\"\"\",,16,1234.5\r\n"
    "3,\"Хлеб; ржаной\",12345670,1,0.01\r\n");
// The same three goods as in a Russian-locale spreadsheet export. Semicolons separate fields and
// prices use a decimal comma. The first name stays unquoted because its comma is not a separator
// here. The price "1234,5" is quoted although it needs no quoting, so a quoted number must also
// parse.
const QString SemicolonText = QStringLiteral(
    "INTCODE;NAME;BARCODE;DEPT;PRICE\r\n"
    "1;Молоко, 3.2%;4600000000001;2;45,90\r\n"
    "2;\"Сыр \"\"Российский\"\"\";;16;\"1234,5\"\r\n"
    "3;\"Хлеб; ржаной\";12345670;1;0,01\r\n");

class CsvFormatsTest : public ::testing::Test {
protected:
    // The application setup from testApp() runs before each test builds its own main window, so no
    // state carries over from an earlier test.
    void SetUp() override {
        testApp();
        main = std::make_unique<TFmMain>();
    }

    // Opens the bytes through "Открыть"; the rows loaded, or none with the error.
    std::vector<GoodsRow> load(const QByteArray &bytes) {
        // Every load reuses and truncates the same file, so only the latest bytes are read.
        const QString path = dir.filePath(QStringLiteral("goods.csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // The table and the recorded dialogs are cleared first. A refused file then shows as no
        // rows and exactly one error from this load alone, not leftovers from an earlier call.
        main->dsMemTable->clear();
        dialogs.clear();
        // The scripted open dialog answers "Открыть" with this path.
        dialogs.fileNames.push_back(path);
        main->cmOpenFileClick();
        std::vector<GoodsRow> rows;
        for (int r = 0; r < main->dsMemTable->rowCount(); ++r)
            rows.push_back(main->dsMemTable->row(r));
        return rows;
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFmMain> main;
};

}  // namespace

// The comma file, converted to the single-byte codepage, is the reference the other forms must
// match. Its price 45.90 is held as 459000 (45.90 × 10000), and the doubled quotes in row 2
// collapse to single ones.
TEST_F(CsvFormatsTest, SpreadsheetExportsLoadAsTheCommaFile) {
    const std::vector<GoodsRow> reference = load(toAnsi(CommaText));
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    ASSERT_EQ(reference.size(), 3u);
    EXPECT_EQ(reference[0].price, 459000);
    EXPECT_EQ(reference[1].name, QStringLiteral("Сыр \"Российский\""));

    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"semicolons, decimal comma", toAnsi(SemicolonText)},
        {"UTF-8 with BOM, commas", Bom + CommaText.toUtf8()},
        {"UTF-8 with BOM, semicolons", Bom + SemicolonText.toUtf8()},
        {"semicolons, LF only", toAnsi(QString(SemicolonText).remove(QLatin1Char('\r')))},
    };
    // Each variant goes through the same load and must give the reference rows field for field,
    // with no error.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectSameRows(load(c.bytes), reference);
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    }
}

// The header picks the separator, and the message names the one the file chose. A comma row in a
// semicolon file is a single value, so it has 1 value, not 5. A tab header after a BOM matches
// neither header form. "1,2,3" has two decimal commas, so it is not a number.
TEST_F(CsvFormatsTest, OtherFormsStayRefusedWithTheirMessages) {
    const struct {
        const char *what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"semicolon file, junk after a quote", toAnsi(QStringLiteral("INTCODE;NAME;BARCODE;DEPT;PRICE\r\n1;\"a\"x;;1;1\r\n")),
         QStringLiteral("строка 2: после закрывающей кавычки ожидалась точка с запятой")},
        {"comma file, junk after a quote", toAnsi(QStringLiteral("INTCODE,NAME,BARCODE,DEPT,PRICE\r\n1,\"a\";,,1,1\r\n")),
         QStringLiteral("строка 2: после закрывающей кавычки ожидалась запятая")},
        {"semicolon file, comma-separated row", toAnsi(QStringLiteral("INTCODE;NAME;BARCODE;DEPT;PRICE\r\n1,a,,1,1\r\n")),
         QStringLiteral("строка 2: ожидалось 5 значений, найдено 1")},
        {"BOM, tab-separated", Bom + QByteArray("INTCODE\tNAME\tBARCODE\tDEPT\tPRICE\r\n"),
         QStringLiteral("первая строка должна быть INTCODE,NAME,BARCODE,DEPT,PRICE")},
        {"semicolons, price with two commas", toAnsi(QStringLiteral("INTCODE;NAME;BARCODE;DEPT;PRICE\r\n1;a;;1;1,2,3\r\n")),
         QStringLiteral("строка 2: значение \"1,2,3\" поля PRICE не является числом")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(load(c.bytes).empty());
        // Exactly one error per file holds only because load clears the dialogs before each open.
        ASSERT_EQ(dialogs.errors().size(), 1);
        EXPECT_TRUE(dialogs.errors()[0].contains(c.message)) << dialogs.errors()[0].toStdString();
    }
}

// A file loaded from BOM-prefixed semicolon UTF-8 is saved in the comma format and the single-byte
// codepage, with no BOM and prices with two decimals (1234.5 becomes 1234.50). Names are quoted
// only for commas or quotes, so "Хлеб; ржаной" is now written bare.
TEST_F(CsvFormatsTest, SavingASpreadsheetFileWritesTheUtilitysOwnFormat) {
    // The rows returned are not needed; the save reads them from the main window's table.
    load(Bom + SemicolonText.toUtf8());
    const QString path = dir.filePath(QStringLiteral("saved.csv"));
    // The scripted save dialog answers with this second path.
    dialogs.fileNames.push_back(path);
    main->cmSaveFileAsClick();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), toAnsi(QStringLiteral("INTCODE,NAME,BARCODE,DEPT,PRICE\r\n"
                                                 "1,\"Молоко, 3.2%\",4600000000001,2,45.90\r\n"
                                                 "2,\"Сыр \"\"Российский\"\"\",,16,1234.50\r\n"
                                                 "3,Хлеб; ржаной,12345670,1,0.01\r\n")));
}
