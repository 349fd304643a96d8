// The register's code page: the built-in Windows-1251 table both ways, and
// the goods table holding only what that code page can store.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Ucodepage.h"
#include "Ugoodstable.h"

namespace {

TEST(Codepage, EveryByteSurvivesARoundTrip) {
    for (int b = 1; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString text = fromAnsi(byte);
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(toAnsi(text), byte) << "byte " << b;
    }
}

TEST(Codepage, KnownCharactersBothWays) {
    const QString text = QStringLiteral("AzАЯаяЁё№€«»—");
    // The same characters as the text above, in the same order, as single Windows-1251 bytes.
    const QByteArray bytes("Az\xC0\xDF\xE0\xFF\xA8\xB8\xB9\x88\xAB\xBB\x97");
    EXPECT_EQ(toAnsi(text), bytes);
    EXPECT_EQ(fromAnsi(bytes), text);
    EXPECT_EQ(fromAnsi("ab\0cd", 5), QStringLiteral("ab"));  // stops at the first zero
}

TEST(Codepage, CharactersWithNoFormBecomeOneQuestionMarkEach) {
    // Each character with no Windows-1251 form becomes a single '?', even an emoji that takes two
    // UTF-16 code units.
    EXPECT_EQ(toAnsi(QStringLiteral("日a😀ü")), QByteArray("?a??"));
    EXPECT_EQ(ansiForm(QStringLiteral("Чай ☕ 😀")), QStringLiteral("Чай ? ?"));
}

struct StoredCase {
    const char *what;
    int field;
    QString typed;
    QString stored;
};

// Lets googletest name each parameter by its `what` instead of dumping its bytes.
void PrintTo(const StoredCase &c, std::ostream *os) { *os << c.what; }

class StoredText : public ::testing::TestWithParam<StoredCase> {};

// What the table keeps, typed or loaded, is what the register will get.
TEST_P(StoredText, TableShowsWhatWillBeStored) {
    testApp();
    const StoredCase c = GetParam();
    // One row is typed through setFieldText and one is loaded whole through appendRow. Both routes
    // must keep the same stored form.
    GoodsTableModel table;
    const int typedRow = table.appendRow();
    table.setFieldText(typedRow, c.field, c.typed);
    GoodsRow loaded;
    (c.field == GoodsTableModel::NAME ? loaded.name : loaded.barcode) = c.typed;
    const int loadedRow = table.appendRow(loaded);
    for (int r : {typedRow, loadedRow}) {
        const QString got = table.index(r, c.field).data(GoodsTableModel::RawRole).toString();
        EXPECT_EQ(got, c.stored) << c.what << " row " << r;
        // What the table keeps must already survive the code page unchanged.
        EXPECT_EQ(fromAnsi(toAnsi(got)), got) << c.what;
    }
}

// Thirty characters, then a wide character and "x": the stored name is thirty plus one '?', so the
// name is cut to 31 characters after the emoji becomes one '?'.
const QString thirty = QString(30, u'ж');

INSTANTIATE_TEST_SUITE_P(
    Goods, StoredText,
    ::testing::Values(
        StoredCase{"foreign letters", GoodsTableModel::NAME, QStringLiteral("Käse 日本"), QStringLiteral("K?se ??")},
        StoredCase{"cut after a wide character", GoodsTableModel::NAME, thirty + QStringLiteral("😀x"),
                   thirty + u'?'},
        StoredCase{"barcode", GoodsTableModel::BARCODE, QStringLiteral("46０1"), QStringLiteral("46?1")},
        StoredCase{"Windows-1251 kept", GoodsTableModel::NAME, QStringLiteral("Ёлка №1 — «ок»"),
                   QStringLiteral("Ёлка №1 — «ок»")}));

}  // namespace
