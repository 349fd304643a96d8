// The table against the register's goods by INTCODE: each kind of
// difference once, repeated codes, and values that an upload would not change.
#include <gtest/gtest.h>

#include "Ugoodscompare.h"
#include "Unumbers.h"

namespace {

// Defaults are dept 1 and price 10000; an intcode of nullopt stands for a row without a code.
GoodsRow row(std::optional<qint32> intcode, const QString &name, const QString &barcode = QString(),
             std::optional<qint32> dept = 1, std::optional<qint64> price = 10000) {
    GoodsRow r;
    r.intcode = intcode;
    r.name = name;
    r.barcode = barcode;
    r.dept = dept;
    r.price = price;
    return r;
}

// Turns rows into rowText strings such as "4 Кофе", or "(без кода) Без кода" when the row has no
// code.
QStringList codes(const std::vector<GoodsRow> &rows) {
    QStringList out;
    for (const GoodsRow &r : rows)
        out << GoodsCompare::rowText(r);
    return out;
}

// Gives one string per field change, prefixed with the table row's code; this dereferences
// intcode, so every changed row must have one.
QStringList changes(const GoodsComparison &c) {
    QStringList out;
    for (const GoodsChanged &changed : c.changed)
        for (const GoodsFieldChange &change : changed.changes)
            out << QString::number(*changed.tableRow.intcode) + QLatin1Char(' ') + GoodsCompare::changeText(change);
    return out;
}

}  // namespace

TEST(GoodsCompare, ListsOnlyInTableOnlyInRegisterAndChangedFields) {
    const std::vector<GoodsRow> reg = {
        row(1, QStringLiteral("Хлеб")),
        row(2, QStringLiteral("Молоко"), QStringLiteral("4600000000001"), 2, 459000),
        row(3, QStringLiteral("Сыр")),
        row(5, QStringLiteral("Чай")),
    };
    const std::vector<GoodsRow> table = {
        row(5, QStringLiteral("Чай")),                                   // same, other order
        row(2, QStringLiteral("Молоко 3,2%"), QString(), 3, 470000),     // four fields changed
        row(4, QStringLiteral("Кофе")),                                  // new
        row(std::nullopt, QStringLiteral("Без кода")),                   // matches nothing
        row(1, QStringLiteral("Хлеб")),
    };
    // The table is the first argument and the register the second; the arrows in change texts read
    // register → table.
    const GoodsComparison c = GoodsCompare::compare(table, reg);
    // Codes 1 and 5 match in every field even though the two lists order them differently, which
    // gives 2.
    EXPECT_EQ(c.same, 2);
    // onlyInTable keeps table order; the row with no code can never match, so it always lands
    // here.
    EXPECT_EQ(codes(c.onlyInTable), (QStringList{"4 Кофе", "(без кода) Без кода"}));
    EXPECT_EQ(codes(c.onlyInRegister), (QStringList{"3 Сыр"}));
    // Changes come in the order NAME, BARCODE, DEPT, PRICE; an empty barcode shows as "(пусто)",
    // and prices are shown through formatMoney.
    EXPECT_EQ(changes(c), (QStringList{QStringLiteral("2 NAME: Молоко → Молоко 3,2%"),
                                       QStringLiteral("2 BARCODE: 4600000000001 → (пусто)"),
                                       QStringLiteral("2 DEPT: 2 → 3"),
                                       QStringLiteral("2 PRICE: ") + formatMoney(459000) +
                                           QStringLiteral(" → ") + formatMoney(470000)}));
    EXPECT_FALSE(c.identical());
}

TEST(GoodsCompare, EmptyAndIdenticalSetsHaveNoDifferences) {
    const std::vector<GoodsRow> rows = {row(1, QStringLiteral("Хлеб")), row(2, QStringLiteral("Соль"))};
    // Two empty sets, and one set compared with itself, are both identical; same counts the
    // matched pairs, 0 and 2 here.
    for (const auto &[table, reg, same] : {std::tuple{std::vector<GoodsRow>{}, std::vector<GoodsRow>{}, 0},
                                           std::tuple{rows, rows, 2}}) {
        const GoodsComparison c = GoodsCompare::compare(table, reg);
        EXPECT_TRUE(c.identical());
        EXPECT_EQ(c.same, same);
    }
}

// A code that repeats pairs up in order; the surplus is listed on its side.
TEST(GoodsCompare, RepeatedCodesPairInOrder) {
    const GoodsComparison c = GoodsCompare::compare(
        {row(7, QStringLiteral("A")), row(7, QStringLiteral("B")), row(7, QStringLiteral("C"))},
        {row(7, QStringLiteral("A")), row(7, QStringLiteral("X"))});
    // The first 7 in each list pairs with the first 7 in the other, so A with A counts as same.
    EXPECT_EQ(c.same, 1);
    // The second pair, X in the register and B in the table, becomes a NAME change.
    EXPECT_EQ(changes(c), (QStringList{QStringLiteral("7 NAME: X → B")}));
    EXPECT_EQ(codes(c.onlyInTable), (QStringList{"7 C"}));
    EXPECT_TRUE(c.onlyInRegister.empty());
}

// What the upload would store anyway is no difference: a name past 31
// characters, a price finer than a hundredth.
TEST(GoodsCompare, ValuesAnUploadKeepsAsTheRegisterHasThemAreTheSame) {
    // 31 copies of one letter; on the table side more text follows them, and the upload would drop
    // it.
    const QString name31 = QString(31, QChar(0x416));
    const GoodsComparison c = GoodsCompare::compare(
        {row(1, name31 + QStringLiteral("лишнее")), row(2, QStringLiteral("Соль"), QString(), 1, 123401)},
        {row(1, name31), row(2, QStringLiteral("Соль"), QString(), 1, 123400)});
    EXPECT_TRUE(c.identical()) << changes(c).join('\n').toStdString();
}
