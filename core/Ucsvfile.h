// Goods CSV files (dsCsvFile): a header line "INTCODE,NAME,BARCODE,DEPT,PRICE",
// comma-separated values, Windows-1251 text, values with commas, quotes or
// line breaks quoted as in RFC 4180, PRICE with a decimal point.
// Errors are thrown as AppError with a message naming the file (and, for a
// parse error, the line).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "Ugoodsrows.h"

class CsvGoodsFile {
public:
    // The columns: INTCODE integer, NAME text of 31, BARCODE text of 13,
    // DEPT integer, PRICE floating point.
    static constexpr const char *FieldDefinition = "INTCODE:%,NAME:$31,BARCODE:$13,DEPT:%,PRICE:&";
    static QString headerLine();  // "INTCODE,NAME,BARCODE,DEPT,PRICE"

    // The rows of a file, in file order; texts cut to the column sizes.
    static std::vector<GoodsRow> read(const QString &fileName);
    // Replaces the file (written aside first, so a failed write keeps the old one).
    static void write(const QString &fileName, const std::vector<GoodsRow> &rows);

    // The same on bytes; `fileName` only names the file in messages.
    static std::vector<GoodsRow> parse(const QByteArray &bytes, const QString &fileName);
    static QByteArray format(const std::vector<GoodsRow> &rows);

    // PRICE text to ten-thousandths ("12.34", "-1", "1e3"; more than four
    // decimals are rounded half away from zero); nullopt when it is not a
    // number or does not fit.
    static std::optional<qint64> parsePrice(const QString &text);
    // Ten-thousandths to text with a decimal point and at least two decimals.
    static QString formatPrice(qint64 value);
};
