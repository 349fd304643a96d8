// Numbers and money amounts as typed: parsing and the forms they are shown in.
#include <gtest/gtest.h>

#include <QLocale>
#include <limits>
#include <optional>

#include "Unumbers.h"

namespace {

// Every amount that parses reads back from the plain form it is edited in,
// up to the largest amount ten-thousandths hold.
TEST(Money, ReadsBackFromItsPlainForm) {
    const QLocale en(QLocale::English);
    const qint64 max = std::numeric_limits<qint64>::max();
    const struct {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        {"922337203685476.99995", 9223372036854770000},  // rounds up to a whole unit
        {"922337203685477", 9223372036854770000},
        {"922337203685477.5807", max},
        {"-922337203685477.5807", -max},
        {"922337203685477.5808", std::nullopt},
        {"922337203685477.58075", std::nullopt},  // rounding up passes the limit
        {"922337203685478", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<qint64> value = parseMoney(QString::fromLatin1(c.text), en);
        EXPECT_EQ(value, c.value);
        if (value)
            EXPECT_EQ(parseMoney(editMoney(*value, en), en), value);
    }
}

}  // namespace
