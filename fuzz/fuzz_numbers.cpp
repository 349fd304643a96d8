// Numbers and money amounts as the operator types them in the goods table
// and the editors, and as the CSV PRICE column holds them. Properties:
// - an integer that parses, written as a number, parses to the same value;
// - a money text that parses (C and Russian locales), written in the
//   editor's plain form, parses to the same ten-thousandths; the shown form
//   without group separators parses to the value rounded to cents;
// - a CSV price that parses, written as the file writes it, parses the same;
// - a register count shown in an editor and scaled back is the same count;
// - a value typed into a goods table cell is either refused, leaving the row
//   as it was, or stored so that the editor's text of it stores the same.
#include <QLocale>
#include <QString>

#include "FuzzCheck.h"
#include "Input.h"
#include "QtFuzzSupport.h"
#include "Ucsvfile.h"
#include "Ugoodsrows.h"
#include "Umoney.h"
#include "Unumbers.h"

namespace {

// Half away from zero to whole cents, in ten-thousandths.
qint64 toCents(qint64 v) {
    const bool negative = v < 0;
    const quint64 magnitude = negative ? quint64(-(v + 1)) + 1 : quint64(v);
    const quint64 rounded = (magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0)) * 100;
    return negative ? -qint64(rounded) : qint64(rounded);
}

void money(const QString &text, const QLocale &locale) {
    const std::optional<qint64> v = parseMoney(text, locale);
    if (!v) return;
    const QString edit = editMoney(*v, locale);
    const std::optional<qint64> back = parseMoney(edit, locale);
    if (!back) std::fprintf(stderr, "\"%s\" -> %lld -> \"%s\"\n", qPrintable(text), (long long)*v, qPrintable(edit));
    FUZZ_CHECK(back == v);
    if (*v > -9000000000000000000LL && *v < 9000000000000000000LL) {
        QString shown = formatMoney(*v, locale);
        shown.remove(locale.groupSeparator());
        FUZZ_CHECK(parseMoney(shown, locale) == toCents(*v));
    }
}

bool sameRow(const GoodsRow &a, const GoodsRow &b) {
    return a.intcode == b.intcode && a.name == b.name && a.barcode == b.barcode && a.dept == b.dept &&
           a.price == b.price;
}

void typed(const QString &text, int field) {
    GoodsTable table;
    GoodsRow start;
    start.intcode = 7;
    start.dept = 1;
    start.price = 10000;
    table.appendRow(start);
    const QModelIndex cell = table.index(0, field);
    if (!table.setData(cell, text)) {
        FUZZ_CHECK(sameRow(table.row(0), start));
        return;
    }
    const GoodsRow stored = table.row(0);
    FUZZ_CHECK(table.setData(cell, table.data(cell, Qt::EditRole)));
    FUZZ_CHECK(sameRow(table.row(0), stored));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    Input in(data, size);
    const uint64_t count = in.take(8);
    const QString text = QString::fromUtf8(toByteArray(in.rest()));

    if (const std::optional<qint32> n = parseInt32(text)) FUZZ_CHECK(parseInt32(QString::number(*n)) == n);

    money(text, QLocale::c());
    money(text, russian);

    if (const std::optional<qint64> price = CsvGoodsFile::parsePrice(text))
        FUZZ_CHECK(CsvGoodsFile::parsePrice(CsvGoodsFile::formatPrice(*price)) == price);

    typed(text, int(count % 5));

    // Doubles hold every count below 2^50 with room for the scaling.
    const uint64_t small = count & ((uint64_t(1) << 50) - 1);
    FUZZ_CHECK(Umoney::scaledTrunc(Umoney::unscaled(small, Umoney::AmountScale, 4), Umoney::AmountScale) == small);
    FUZZ_CHECK(Umoney::scaledTrunc(Umoney::unscaled(small, Umoney::RateScale, 2), Umoney::RateScale) == small);
    return 0;
}
