// Goods CSV files as the utility reads and writes them. The input is either
// a whole file, or rows whose values come from the input, written out first.
// Properties:
// - a file either is refused with an AppError or gives rows; rows read from
//   a file, written again and read back are the same rows (texts cut to the
//   columns' sizes), and writing those gives the same bytes again;
// - any rows the table can hold (texts of the file's code page, any
//   numbers) come back from their file unchanged.
#include <QString>

#include "FuzzCheck.h"
#include "Input.h"
#include "QtFuzzSupport.h"
#include "Ucodepage.h"
#include "Ucsvfile.h"
#include "Uerror.h"

namespace {

bool sameRows(const std::vector<GoodsRow> &a, const std::vector<GoodsRow> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].intcode != b[i].intcode || a[i].name != b[i].name || a[i].barcode != b[i].barcode ||
            a[i].dept != b[i].dept || a[i].price != b[i].price)
            return false;
    return true;
}

// Text of the file's code page: the bytes as read, without zero bytes.
QString ansiText(Input &in, size_t max) {
    QByteArray bytes = toByteArray(in.sized(max));
    bytes.replace('\0', ' ');
    return fromAnsi(bytes);
}

// A number, then whether the field holds it.
template <typename T>
std::optional<T> maybe(Input &in, T value) {
    return in.flag() ? std::optional<T>(value) : std::nullopt;
}

std::vector<GoodsRow> rowsFrom(Input &in) {
    std::vector<GoodsRow> rows(in.range(0, 20));
    for (GoodsRow &row : rows) {
        const qint32 intcode = qint32(in.u32());
        row.intcode = maybe(in, intcode);
        row.name = ansiText(in, 40).left(31);
        row.barcode = ansiText(in, 16).left(13);
        const qint32 dept = qint32(in.u32());
        row.dept = maybe(in, dept);
        const qint64 price = qint64(in.take(8));
        row.price = maybe(in, price);
    }
    return rows;
}

std::vector<GoodsRow> parseWritten(const QByteArray &bytes) {
    try {
        return CsvGoodsFile::parse(bytes, QStringLiteral("fuzz.csv"));
    } catch (const AppError &e) {
        std::fprintf(stderr, "written file refused: %s\n", qPrintable(e.message()));
        FUZZ_CHECK(!"a written file reads back");
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    std::vector<GoodsRow> rows;
    if (in.u8() & 1) {
        rows = rowsFrom(in);
        const std::vector<GoodsRow> back = parseWritten(CsvGoodsFile::format(rows));
        FUZZ_CHECK(sameRows(back, rows));
        return 0;
    }
    try {
        rows = CsvGoodsFile::parse(toByteArray(in.rest()), QStringLiteral("fuzz.csv"));
    } catch (const AppError &) {
        return 0;  // refused, with a message
    }
    for (const GoodsRow &row : rows) FUZZ_CHECK(row.name.size() <= 31 && row.barcode.size() <= 13);
    const QByteArray written = CsvGoodsFile::format(rows);
    const std::vector<GoodsRow> back = parseWritten(written);
    FUZZ_CHECK(sameRows(back, rows));
    FUZZ_CHECK(CsvGoodsFile::format(back) == written);
    return 0;
}
