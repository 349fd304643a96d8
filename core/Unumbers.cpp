/*
 * Parses and formats integers and money amounts held as ten-thousandths. parseMoney reads the
 * decimal point of the given locale, formatMoney shows two grouped decimals, and editMoney writes
 * a plain form that parseMoney reads back. Each parser checks its range digit by digit, so no
 * intermediate value overflows.
 */
#include "Unumbers.h"

#include <limits>

namespace {

constexpr qint64 Scale = 10000;
// Largest whole part that still fits in ten-thousandths (with a small enough
// fraction: the sum is checked too, so every amount editMoney writes reads back).
constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max() / Scale;

QString digitGroups(quint64 units, const QString &separator) {
    QString digits = QString::number(units);
    // Inserting from the right keeps earlier positions valid: 1234567 gets a separator at 4, then
    // at 1, giving "1,234,567".
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, separator);
    return digits;
}

}  // namespace

std::optional<qint32> parseInt32(const QString &text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    if (i == t.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return std::nullopt;
        value = value * 10 + (t[i].unicode() - u'0');
        // One past the maximum is allowed so that "-2147483648" parses; the positive case is
        // rejected after the sign is applied.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

std::optional<qint64> parseMoney(const QString &text, const QLocale &locale) {
    const QString t = text.trimmed();
    const QString point = locale.decimalPoint();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    qint64 units = 0;
    int intDigits = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++intDigits) {
        units = units * 10 + (t[i].unicode() - u'0');
        if (units > MaxUnits)
            return std::nullopt;
    }
    qint64 fraction = 0;  // ten-thousandths
    int fracDigits = 0;
    bool roundUp = false;
    if (t.mid(i, point.size()) == point) {
        i += point.size();
        for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++fracDigits) {
            const int digit = t[i].unicode() - u'0';
            // Only four decimals are kept; the fifth decides rounding and later ones are ignored.
            // With a point separator, "1.23456" gives 12345 + 1 = 12346.
            if (fracDigits < 4)
                fraction = fraction * 10 + digit;
            else if (fracDigits == 4)
                roundUp = digit >= 5;
        }
    }
    // Text after the number fails, and so does text with no digits at all; ".5" and "5." both
    // pass.
    if (i != t.size() || intDigits + fracDigits == 0)
        return std::nullopt;
    for (int d = fracDigits; d < 4; ++d)
        fraction *= 10;
    const qint64 whole = units * Scale;
    const qint64 rest = fraction + (roundUp ? 1 : 0);
    if (rest > std::numeric_limits<qint64>::max() - whole)
        return std::nullopt;
    const qint64 value = whole + rest;
    return negative ? -value : value;
}

QString formatMoney(qint64 tenThousandths, const QLocale &locale) {
    const bool negative = tenThousandths < 0;
    // Negating x + 1 first keeps the most negative value from overflowing.
    const quint64 magnitude = negative ? quint64(-(tenThousandths + 1)) + 1 : quint64(tenThousandths);
    // Rounds to hundredths, halves up on the magnitude: 12345 gives 123, 12350 gives 124.
    const quint64 cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    QString text = digitGroups(cents / 100, locale.groupSeparator()) + locale.decimalPoint() +
                   QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // An amount that rounds to 0.00 shows no minus sign.
    if (negative && cents != 0)
        text.prepend(locale.negativeSign());
    return text;
}

QString editMoney(qint64 tenThousandths, const QLocale &locale) {
    const bool negative = tenThousandths < 0;
    const quint64 magnitude = negative ? quint64(-(tenThousandths + 1)) + 1 : quint64(tenThousandths);
    QString fraction = QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
    // Trailing zeros go down to two decimals; with a point separator, 123400 gives "12.34", 120000
    // gives "12.00" and 5 gives "0.0005".
    while (fraction.size() > 2 && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = QString::number(magnitude / Scale) + locale.decimalPoint() + fraction;
    // A plain "-" and no group separators are used, the only forms parseMoney accepts.
    return negative ? QStringLiteral("-") + text : text;
}
