// The goods table: entry checks, the row check with its masks, the barcode
// test, highlighting, text cuts and the money form of prices.
#include <gtest/gtest.h>

#include <QBrush>
#include <functional>

#include "AppTestSupport.h"
#include "Ugoodstable.h"
#include "Unumbers.h"

namespace {

using T = GoodsTableModel;

// Passes rowMask with 0; each mask case changes one field of it. Prices are stored as 1/10000 of a
// unit, so 10000 is 1.00.
GoodsRow validRow() {
    GoodsRow r;
    r.intcode = 1;
    r.name = QStringLiteral("Хлеб");
    r.dept = 1;
    r.price = 10000;
    return r;
}

QString money(const char *text) {  // "12.34" with the locale's decimal separator
    return QString::fromLatin1(text).replace(u'.', QLocale().decimalPoint());
}

// `stored` is compared only for accepted entries; refused ones are checked against the value held
// before.
struct EntryCase {
    int field;
    QString text;
    bool accepted;
    QVariant stored;  // the raw value after an accepted entry
};

class EntryCheck : public ::testing::TestWithParam<EntryCase> {};

// A refused entry must throw AppError with the field's message and leave the raw value unchanged.
// The start row uses intcode 7, dept 3 and price 50000, which match no stored value in the cases,
// so an unwanted write would show.
TEST_P(EntryCheck, StoresOrRefusesKeepingTheOldValue) {
    testApp();
    const EntryCase c = GetParam();
    T table;
    GoodsRow start = validRow();
    start.intcode = 7;
    start.dept = 3;
    start.price = 50000;
    const int r = table.appendRow(start);
    const QVariant before = table.index(r, c.field).data(T::RawRole);
    // Only intcode, dept and price can be refused in these cases; name and barcode entries are
    // cut, not rejected.
    static const QMap<int, QString> messages = {
        {T::INTCODE, QStringLiteral("Некорректное значение поля <Вн.код>")},
        {T::DEPT, QStringLiteral("Некорректное значение поля <Отдел>")},
        {T::PRICE, QStringLiteral("Некорректное значение поля <Цена>")},
    };
    if (c.accepted) {
        EXPECT_NO_THROW(table.setFieldText(r, c.field, c.text));
        EXPECT_EQ(table.index(r, c.field).data(T::RawRole), c.stored);
    } else {
        try {
            table.setFieldText(r, c.field, c.text);
            ADD_FAILURE() << "accepted " << c.text.toStdString();
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), messages.value(c.field));
        }
        EXPECT_EQ(table.index(r, c.field).data(T::RawRole), before);
    }
}

// The entry check takes -5 as an intcode and -1 as a dept, values that rowMask later marks. Prices
// scale by 10000: "12.34" gives 123400, and "0.00005" gives 1, the smallest step. Anything above
// 999999.99 is refused, even by a thousandth. Names are cut to 31 characters and barcodes to 13,
// and an empty name stores an invalid QVariant.
INSTANTIATE_TEST_SUITE_P(
    Values, EntryCheck,
    ::testing::Values(
        EntryCase{T::INTCODE, "1", true, 1}, EntryCase{T::INTCODE, "99999", true, 99999},
        EntryCase{T::INTCODE, " 42 ", true, 42}, EntryCase{T::INTCODE, "-5", true, -5},
        EntryCase{T::INTCODE, "100000", false, {}}, EntryCase{T::INTCODE, "0", false, {}},
        EntryCase{T::INTCODE, "abc", false, {}}, EntryCase{T::INTCODE, "", false, {}},
        EntryCase{T::INTCODE, "99999999999", false, {}},
        EntryCase{T::DEPT, "16", true, 16}, EntryCase{T::DEPT, "-1", true, -1},
        EntryCase{T::DEPT, "17", false, {}}, EntryCase{T::DEPT, "0", false, {}},
        EntryCase{T::DEPT, "", false, {}},
        EntryCase{T::PRICE, money("0.01"), true, qint64(100)},
        EntryCase{T::PRICE, money("999999.99"), true, qint64(9999999900)},
        EntryCase{T::PRICE, money("12.34"), true, qint64(123400)},
        EntryCase{T::PRICE, money("0.00005"), true, qint64(1)},
        EntryCase{T::PRICE, "0", true, qint64(0)}, EntryCase{T::PRICE, "-2", true, qint64(-20000)},
        EntryCase{T::PRICE, "1000000", false, {}}, EntryCase{T::PRICE, money("999999.991"), false, {}},
        EntryCase{T::PRICE, "-1", false, {}}, EntryCase{T::PRICE, "x", false, {}},
        EntryCase{T::PRICE, "", false, {}}, EntryCase{T::PRICE, "99999999999999999999", false, {}},
        EntryCase{T::NAME, QString(40, u'я'), true, QString(31, u'я')},
        EntryCase{T::BARCODE, "12345678901234567", true, QStringLiteral("1234567890123")},
        EntryCase{T::NAME, "", true, {}}));

// `change` alters validRow and `mask` is the rowMask it must produce.
struct MaskCase {
    const char *what;
    std::function<void(GoodsRow &)> change;
    int mask;
};

class RowCheck : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RowCheck, MarksTheFailingFields) {
    const MaskCase c = GetParam();
    GoodsRow row = validRow();
    c.change(row);
    EXPECT_EQ(T::rowMask(row), c.mask) << c.what;
}

// The bits are 1 intcode, 2 name, 4 barcode, 8 dept and 16 price; "all empty" lacks 4, so an empty
// barcode is not an error. Intcode must lie in 1..99999, dept in 1..16, and price in 1..MaxPrice.
// Names and barcodes are trimmed before the check, and a barcode needs 8, 12 or 13 digits with a
// matching last digit.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowCheck,
    ::testing::Values(
        MaskCase{"valid", [](GoodsRow &) {}, 0},
        MaskCase{"intcode empty", [](GoodsRow &r) { r.intcode.reset(); }, 1},
        MaskCase{"intcode 0", [](GoodsRow &r) { r.intcode = 0; }, 1},
        MaskCase{"intcode -5", [](GoodsRow &r) { r.intcode = -5; }, 1},
        MaskCase{"intcode 99999", [](GoodsRow &r) { r.intcode = 99999; }, 0},
        MaskCase{"intcode 100000", [](GoodsRow &r) { r.intcode = 100000; }, 1},
        MaskCase{"name empty", [](GoodsRow &r) { r.name.clear(); }, 2},
        MaskCase{"name blanks", [](GoodsRow &r) { r.name = QStringLiteral("   \t"); }, 2},
        MaskCase{"name 31", [](GoodsRow &r) { r.name = QString(31, u'Ж'); }, 0},
        MaskCase{"name padded", [](GoodsRow &r) { r.name = QStringLiteral("\t x \n"); }, 0},
        MaskCase{"ean13", [](GoodsRow &r) { r.barcode = QStringLiteral("4006381333931"); }, 0},
        MaskCase{"ean13 last digit", [](GoodsRow &r) { r.barcode = QStringLiteral("4006381333932"); }, 4},
        MaskCase{"upc-a", [](GoodsRow &r) { r.barcode = QStringLiteral("036000291452"); }, 0},
        MaskCase{"upc-a last digit", [](GoodsRow &r) { r.barcode = QStringLiteral("036000291453"); }, 4},
        MaskCase{"ean8", [](GoodsRow &r) { r.barcode = QStringLiteral("96385074"); }, 0},
        MaskCase{"ean8 last digit", [](GoodsRow &r) { r.barcode = QStringLiteral("96385075"); }, 4},
        MaskCase{"11 digits", [](GoodsRow &r) { r.barcode = QStringLiteral("00000000000"); }, 4},
        MaskCase{"13 blanks", [](GoodsRow &r) { r.barcode = QString(13, u' '); }, 4},
        MaskCase{"barcode padded", [](GoodsRow &r) { r.barcode = QStringLiteral(" 96385074 "); }, 0},
        // 8 characters as 8 Windows-1251 bytes, whose sum passes.
        MaskCase{"cyrillic bytes", [](GoodsRow &r) { r.barcode = QStringLiteral("А0000008"); }, 0},
        MaskCase{"dept empty", [](GoodsRow &r) { r.dept.reset(); }, 8},
        MaskCase{"dept 16", [](GoodsRow &r) { r.dept = 16; }, 0},
        MaskCase{"dept 17", [](GoodsRow &r) { r.dept = 17; }, 8},
        MaskCase{"dept 0", [](GoodsRow &r) { r.dept = 0; }, 8},
        MaskCase{"price empty", [](GoodsRow &r) { r.price.reset(); }, 16},
        MaskCase{"price 0", [](GoodsRow &r) { r.price = 0; }, 16},
        MaskCase{"price -0.01", [](GoodsRow &r) { r.price = -100; }, 16},
        MaskCase{"price 0.01", [](GoodsRow &r) { r.price = 100; }, 0},
        MaskCase{"price 999999.99", [](GoodsRow &r) { r.price = T::MaxPrice; }, 0},
        MaskCase{"price 999999.9901", [](GoodsRow &r) { r.price = T::MaxPrice + 1; }, 16},
        MaskCase{"price 1000000", [](GoodsRow &r) { r.price = 10000000000; }, 16},
        MaskCase{"all empty", [](GoodsRow &r) { r = GoodsRow(); }, 1 | 2 | 8 | 16}));

// checkRows returns true only when every mask is 0, stores each mask in the row's `valid`, and
// paints failing cells red. The colour follows the stored mask, not the live values, so it changes
// only at the next check.
TEST(GoodsTable, CheckRowsWritesMasksAndHighlightsUntilTheNextCheck) {
    testApp();
    T table;
    EXPECT_TRUE(table.checkRows());  // an empty table passes
    GoodsRow bad = validRow();
    bad.intcode = 100000;
    bad.price = 0;
    table.appendRow(validRow());
    const int r = table.appendRow(bad);
    auto red = [&](int field) {
        const QVariant b = table.index(r, field).data(Qt::BackgroundRole);
        return b.isValid() && b.value<QBrush>().color() == QColor(Qt::red);
    };
    EXPECT_FALSE(red(T::INTCODE));  // no check yet
    EXPECT_FALSE(table.checkRows());
    // 1 | 16 = 17: intcode 100000 and price 0 both fail.
    EXPECT_EQ(table.row(r).valid, 1 | 16);
    EXPECT_EQ(table.row(0).valid, 0);
    EXPECT_TRUE(red(T::INTCODE));
    EXPECT_TRUE(red(T::PRICE));
    EXPECT_FALSE(red(T::NAME));
    EXPECT_FALSE(table.index(0, T::INTCODE).data(Qt::BackgroundRole).isValid());

    // "5" is accepted, yet the cell stays red because `valid` still holds bit 1.
    table.setFieldText(r, T::INTCODE, QStringLiteral("5"));
    EXPECT_TRUE(red(T::INTCODE));  // stays red until checked again
    table.setFieldText(r, T::PRICE, QStringLiteral("3"));
    EXPECT_TRUE(table.checkRows());
    EXPECT_FALSE(red(T::INTCODE));
}

// Appending resets `valid` to 0 whatever the incoming row carries, and cuts name and barcode to
// NameSize and BarcodeSize.
TEST(GoodsTable, NewRowsStartUncheckedAndTextsAreCut) {
    testApp();
    T table;
    GoodsRow row = validRow();
    row.valid = 31;
    row.name = QString(40, u'a');
    row.barcode = QString(20, u'1');
    table.appendRows({row, row});
    const int r = table.appendRow(row);
    for (int i = 0; i <= r; ++i) {
        EXPECT_EQ(table.row(i).valid, 0);
        EXPECT_EQ(table.row(i).name.size(), T::NameSize);
        EXPECT_EQ(table.row(i).barcode.size(), T::BarcodeSize);
    }
    // appendRow() without a row gives a row whose intcode and price are unset, read back as
    // invalid QVariants.
    const int empty = table.appendRow();
    EXPECT_FALSE(table.index(empty, T::INTCODE).data(T::RawRole).isValid());
    EXPECT_FALSE(table.index(empty, T::PRICE).data(T::RawRole).isValid());
}

// The index list is unsorted, repeats 4 and includes 99, which is beyond the table. Of rows 1..6,
// indexes 0, 1 and 4 (intcodes 1, 2 and 5) go, leaving 3, 4 and 6.
TEST(GoodsTable, RemovesScatteredRows) {
    testApp();
    T table;
    for (int i = 1; i <= 6; ++i) {
        GoodsRow row = validRow();
        row.intcode = i;
        table.appendRow(row);
    }
    table.removeRowsAt({4, 0, 1, 4, 99});
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(*table.row(0).intcode, 3);
    EXPECT_EQ(*table.row(1).intcode, 4);
    EXPECT_EQ(*table.row(2).intcode, 6);
}

// formatMoney divides by 10000 and rounds to cents: 12345678900 shows as 1,234,567.89, and
// -12345000 as -1,234.50. editMoney keeps up to four decimals, so 5 shows as 0.0005.
TEST(GoodsTable, PriceShowsWithGroupsAndTwoDecimals) {
    const QLocale en(QLocale::English);
    EXPECT_EQ(formatMoney(12345678900, en), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(formatMoney(50, en), QStringLiteral("0.01"));   // 0.005 rounds up
    EXPECT_EQ(formatMoney(49, en), QStringLiteral("0.00"));
    EXPECT_EQ(formatMoney(-12345000, en), QStringLiteral("-1,234.50"));
    EXPECT_EQ(formatMoney(0, en), QStringLiteral("0.00"));
    const QLocale ru(QLocale::Russian);
    const QString g = ru.groupSeparator();
    EXPECT_EQ(formatMoney(12345678900, ru), QStringLiteral("1") + g + QStringLiteral("234") + g + QStringLiteral("567,89"));
    EXPECT_EQ(parseMoney(QStringLiteral("12,34"), ru), 123400);
    EXPECT_EQ(parseMoney(QStringLiteral("12.34"), en), 123400);
    EXPECT_EQ(editMoney(123400, ru), QStringLiteral("12,34"));
    EXPECT_EQ(editMoney(5, en), QStringLiteral("0.0005"));
    // The table shows it in the locale in force and edits the plain form back.
    testApp();
    T table;
    const int r = table.appendRow(validRow());
    // The EditRole text fed back through setFieldText must reproduce 10000 exactly.
    table.setFieldText(r, T::PRICE, table.index(r, T::PRICE).data(Qt::EditRole).toString());
    EXPECT_EQ(*table.row(r).price, 10000);
    EXPECT_EQ(table.index(r, T::PRICE).data().toString(), formatMoney(10000));
}

}  // namespace
