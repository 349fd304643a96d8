// Number conversions of the goods table: decimal integers as typed, and
// money amounts held as ten-thousandths of the currency unit.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// A decimal integer with an optional sign, blanks around it allowed; nullopt
// when the text is not one or does not fit 32 bits.
std::optional<qint32> parseInt32(const QString &text);

// A money amount with the locale's decimal separator (no group separators),
// rounded half away from zero to four decimals; nullopt when the text is
// not a number or the amount does not fit.
std::optional<qint64> parseMoney(const QString &text, const QLocale &locale = QLocale());

// ",0.00;-,0.00": group separators, two decimals, rounded half away from zero.
QString formatMoney(qint64 tenThousandths, const QLocale &locale = QLocale());

// The plain form an editor starts with: no group separators, at least two
// decimals and as many more as needed (e.g. "12,34", "0,0005").
QString editMoney(qint64 tenThousandths, const QLocale &locale = QLocale());
