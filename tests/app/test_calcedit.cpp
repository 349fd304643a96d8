// The numeric edit with its calculator drop-down.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLocale>
#include <QPushButton>

#include "AppTestSupport.h"
#include "Ucalcedit.h"
#include "Ucalculator.h"

namespace {

// Keys: digits, '.', + - * /, '=', 'C' clear, '<' backspace, '~' sign change.
QString run(const char *keys) {
    // One calculator is fed every key in turn. Any character not listed goes to operation(), so
    // '+', '-', '*' and '/' arrive there.
    PocketCalculator calc;
    for (const char *k = keys; *k; ++k) {
        if (*k >= '0' && *k <= '9') calc.digit(*k - '0');
        else if (*k == '.') calc.point();
        else if (*k == '=') calc.equals();
        else if (*k == 'C') calc.clear();
        else if (*k == '<') calc.backspace();
        else if (*k == '~') calc.negate();
        else calc.operation(*k);
    }
    return calc.display();
}

// The display follows the keys with no operator precedence: "2+3*4=" is (2+3)*4 = 20. "7/0=" shows
// E until C clears it, "2+=" gives 4, and a digit typed after '=' starts a new number.
TEST(PocketCalculator, EvaluatesLeftToRightAsTyped) {
    struct Case {
        const char *keys;
        const char *display;
    } cases[] = {
        {"12+3=", "15"},     {"1.5*2=", "3"},     {"2+3*4=", "20"},   {"9-2-3=", "4"},
        {"7/2=", "3.5"},     {"7/0=", "E"},       {"7/0=C5", "5"},    {"2+=", "4"},
        {"2+-3=", "-1"},     {"123<", "12"},      {"5~", "-5"},       {"1..5", "1.5"},
        {"0.1+0.2=", "0.3"}, {"3+4=2", "2"},      {"", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.keys), QString::fromLatin1(c.display)) << c.keys;
}

TEST(CalcEdit, ShowsItsValueAndTakesTheCalculatorsResult) {
    testApp();
    QLocale::setDefault(QLocale::c());
    TCalcEdit amount(4, true);
    amount.setRange(-1e9, 1e9);
    struct Case {
        double value;
        const char *text;
    } cases[] = {{1500.5, "1500.5"}, {1500, "1500"}, {0.0003, "0.0003"}, {-2.25, "-2.25"}, {123456.789, "123456.789"}};
    for (const auto &c : cases) {
        amount.setValue(c.value);
        EXPECT_EQ(amount.text(), QString::fromLatin1(c.text));
    }
    TCalcEdit rate(2, false);
    rate.setSuffix(QStringLiteral("%"));
    rate.setValue(12.5);
    EXPECT_EQ(rate.text(), QStringLiteral("12.50%"));

    amount.setValue(10);
    amount.showCalculator();
    ASSERT_NE(amount.calculator(), nullptr);
    // The calculator's own buttons are clicked: "*3=" applied to the shown value 10 must put 30
    // back into the edit.
    for (const char *key : {"*", "3", "=", })
        amount.calculator()->findChild<QPushButton *>(QStringLiteral("uiCalcKey") + key)->click();
    EXPECT_DOUBLE_EQ(amount.value(), 30);
    QLocale::setDefault(QLocale::system());
}

}  // namespace
