/*
 * Reads and writes goods CSV files. parse refuses bytes that contain a zero byte, decodes the rest
 * from Windows-1251, and RecordReader splits the text into records. The first record must be the
 * header, blank records are skipped and every other one becomes a GoodsRow; a bad value is thrown
 * as an AppError naming the file and line. format goes the other way, quoting only values that
 * need it and ending lines with CRLF, while read and write wrap these two with file I/O.
 * parsePrice turns price text into exact ten-thousandths using digit strings rather than floating
 * point.
 */
#include "Ucsvfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <limits>

#include "Ucodepage.h"
#include "Uerror.h"
#include "Unumbers.h"

namespace {

constexpr int ColumnCount = 5;

// Indexed by column number 0 to 4 in file order; it supplies both the header text and the column
// names used in messages.
const QString &columnName(int column) {
    static const QString names[ColumnCount] = {
        QStringLiteral("INTCODE"), QStringLiteral("NAME"), QStringLiteral("BARCODE"),
        QStringLiteral("DEPT"), QStringLiteral("PRICE")};
    return names[column];
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

AppError parseError(const QString &fileName, int line, const QString &reason) {
    return AppError(QStringLiteral("Ошибка в файле \"%1\", строка %2: %3")
                        .arg(fileName, QString::number(line), reason));
}

// One record of the file: its values and the line it starts on.
struct Record {
    int line = 0;
    QStringList values;
    bool blank = false;  // an empty line, or blanks only
};

// Splits the text into records; quoted values may span lines.
class RecordReader {
public:
    // Keeps references only, so the text and fileName must outlive the reader, as parse's locals
    // do.
    RecordReader(const QString &text, const QString &fileName) : m_text(text), m_fileName(fileName) {}

    // Reads one record from m_pos: values split at commas and end at the first line break outside
    // quotes. Returns false only when no text is left, so a final line break does not yield an
    // extra empty record.
    bool next(Record &record) {
        const int n = m_text.size();
        if (m_pos >= n)
            return false;
        record.line = m_line;
        record.values.clear();
        bool quoted = false;
        for (;;) {
            if (m_pos < n && m_text[m_pos] == QLatin1Char('"')) {
                record.values << readQuoted();
                quoted = true;
            } else {
                const int start = m_pos;
                while (m_pos < n && !endsValue(m_text[m_pos]))
                    ++m_pos;
                record.values << m_text.mid(start, m_pos - start);
            }
            if (m_pos < n && m_text[m_pos] == QLatin1Char(',')) {
                ++m_pos;
                continue;
            }
            skipLineBreak();
            break;
        }
        // A line of blanks gives one unquoted value that trims to empty. A line holding only "" is
        // quoted, so it is not blank and later fails the five-value count.
        record.blank = !quoted && record.values.size() == 1 && record.values.first().trimmed().isEmpty();
        return true;
    }

private:
    static bool endsValue(QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    }

    QString readQuoted() {
        const int n = m_text.size();
        // Kept so that an unclosed quote is reported at the line where the value opened, not at
        // the end of the text.
        const int startLine = m_line;
        QString value;
        ++m_pos;  // the opening quote
        for (;;) {
            if (m_pos >= n)
                throw parseError(m_fileName, startLine, QStringLiteral("не закрыты кавычки"));
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one quote, so "a""b" reads as a"b.
                if (m_pos < n && m_text[m_pos] == QLatin1Char('"')) {
                    value += c;
                    ++m_pos;
                    continue;
                }
                break;
            }
            // Counts line breaks within the value; for CRLF only the LF counts, so each break adds
            // exactly one line.
            if (c == QLatin1Char('\n') ||
                (c == QLatin1Char('\r') && !(m_pos < n && m_text[m_pos] == QLatin1Char('\n'))))
                ++m_line;
            value += c;
        }
        // Text right after the closing quote, as in "a"b, is refused rather than joined to the
        // value.
        if (m_pos < n && !endsValue(m_text[m_pos]))
            throw parseError(m_fileName, m_line,
                             QStringLiteral("после закрывающей кавычки ожидалась запятая"));
        return value;
    }

    // Consumes CRLF, a lone CR or a lone LF as one break. At the end of the text it does nothing,
    // because there is no break to count.
    void skipLineBreak() {
        const int n = m_text.size();
        if (m_pos >= n)
            return;
        if (m_text[m_pos] == QLatin1Char('\r') && m_pos + 1 < n && m_text[m_pos + 1] == QLatin1Char('\n'))
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    const QString &m_text;
    const QString &m_fileName;
    int m_pos = 0;
    int m_line = 1;
};

// An empty or all-blank value means no number (nullopt). Anything toInt rejects, including a value
// outside qint32, throws with the untrimmed value and the column's name.
std::optional<qint32> parseInteger(const QString &value, int column, const QString &fileName,
                                   int line) {
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint32 number = text.toInt(&ok, 10);
    if (!ok)
        throw parseError(fileName, line,
                         QStringLiteral("значение \"%1\" поля %2 не является целым числом")
                             .arg(value, columnName(column)));
    return number;
}

// Exactly five values are required. NAME and BARCODE are kept untrimmed and only cut to their
// column sizes; an empty PRICE leaves the price as a default-constructed row has it.
GoodsRow rowFromRecord(const Record &record, const QString &fileName) {
    if (record.values.size() != ColumnCount)
        throw parseError(fileName, record.line,
                         QStringLiteral("ожидалось %1 значений, найдено %2")
                             .arg(ColumnCount)
                             .arg(record.values.size()));
    GoodsRow row;
    row.intcode = parseInteger(record.values[0], 0, fileName, record.line);
    row.name = record.values[1].left(GoodsTable::NameSize);
    row.barcode = record.values[2].left(GoodsTable::BarcodeSize);
    row.dept = parseInteger(record.values[3], 3, fileName, record.line);
    const QString price = record.values[4].trimmed();
    if (!price.isEmpty()) {
        row.price = CsvGoodsFile::parsePrice(price);
        if (!row.price)
            throw parseError(fileName, record.line,
                             QStringLiteral("значение \"%1\" поля PRICE не является числом")
                                 .arg(record.values[4]));
    }
    return row;
}

// Names are matched trimmed and without regard to case, so " intcode ,Name,barcode,Dept,PRICE"
// counts as a header.
bool isHeader(const Record &record) {
    if (record.values.size() != ColumnCount)
        return false;
    for (int c = 0; c < ColumnCount; ++c)
        if (record.values[c].trimmed().compare(columnName(c), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

void appendText(QString &out, const QString &value) {
    // Quotes are needed for commas, quotes and line breaks, and also for leading or trailing
    // blanks so that they survive as written.
    const bool needsQuotes =
        value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
        value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
        (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes) {
        out += value;
        return;
    }
    out += QLatin1Char('"');
    for (QChar c : value) {
        // Each quote is doubled inside the quoted value, so a"b is written as "a""b".
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

}  // namespace

QString CsvGoodsFile::headerLine() {
    QStringList names;
    for (int c = 0; c < ColumnCount; ++c)
        names << columnName(c);
    return names.join(QLatin1Char(','));
}

std::vector<GoodsRow> CsvGoodsFile::parse(const QByteArray &bytes, const QString &fileName) {
    // A zero byte would end the text early; such a file is not 8-bit text
    // (a UTF-16 export, for instance).
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        throw parseError(fileName, static_cast<int>(bytes.left(zero).count('\n')) + 1,
                         QStringLiteral("нулевой байт: файл не является текстом Windows-1251"));
    const QString text = fromAnsi(bytes);
    RecordReader reader(text, fileName);
    Record record;
    // An empty file, or one whose first record is not the header (a blank first line included), is
    // not a goods file.
    if (!reader.next(record) || !isHeader(record))
        throw AppError(QStringLiteral("Файл \"%1\" не является файлом товаров: первая строка "
                                      "должна быть %2")
                           .arg(fileName, headerLine()));
    std::vector<GoodsRow> rows;
    while (reader.next(record)) {
        // Blank lines anywhere after the header are dropped without error.
        if (!record.blank)
            rows.push_back(rowFromRecord(record, fileName));
    }
    return rows;
}

QByteArray CsvGoodsFile::format(const std::vector<GoodsRow> &rows) {
    QString out;
    // Only a capacity guess of about 48 characters per row plus the header; the text grows past it
    // if needed.
    out.reserve(static_cast<qsizetype>(rows.size()) * 48 + 64);
    out += headerLine();
    out += QLatin1String("\r\n");
    for (const GoodsRow &row : rows) {
        // A missing INTCODE, DEPT or PRICE is written as an empty value, which parse reads back as
        // missing.
        if (row.intcode)
            out += QString::number(*row.intcode);
        out += QLatin1Char(',');
        appendText(out, row.name.left(GoodsTable::NameSize));
        out += QLatin1Char(',');
        appendText(out, row.barcode.left(GoodsTable::BarcodeSize));
        out += QLatin1Char(',');
        if (row.dept)
            out += QString::number(*row.dept);
        out += QLatin1Char(',');
        if (row.price)
            out += formatPrice(*row.price);
        out += QLatin1String("\r\n");
    }
    // Characters that Windows-1251 lacks come out as '?'.
    return toAnsi(out);
}

std::vector<GoodsRow> CsvGoodsFile::read(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось открыть файл \"%1\": %2")
                           .arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is reported too, rather than parsing a partial file.
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                           .arg(fileName, file.errorString()));
    return parse(bytes, fileName);
}

void CsvGoodsFile::write(const QString &fileName, const std::vector<GoodsRow> &rows) {
    const QByteArray bytes = format(rows);
    // QSaveFile writes to the side and replaces the file only on commit. A failed open, a short
    // write or a failed commit each throws and leaves the old file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                           .arg(fileName, file.errorString()));
}

// The whole text must be used up: an optional sign, then digits with an optional '.' or ','
// fraction, then an optional exponent. At least one digit is needed in all, so ".5" passes and "."
// fails.
std::optional<qint64> CsvGoodsFile::parsePrice(const QString &value) {
    const QString text = value.trimmed();
    const int n = text.size();
    int i = 0;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    QString digits;
    int fractionDigits = 0;
    while (i < n && isDigit(text[i]))
        digits += text[i++];
    // A comma is taken as the decimal separator too (a quoted "12,34").
    if (i < n && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
        ++i;
        while (i < n && isDigit(text[i])) {
            digits += text[i++];
            ++fractionDigits;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;
    int exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            expNegative = text[i++] == QLatin1Char('-');
        if (i >= n || !isDigit(text[i]))
            return std::nullopt;
        while (i < n && isDigit(text[i])) {
            // The cap keeps the exponent from overflowing int on a long run of exponent digits.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - '0');
            ++i;
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    // The value in ten-thousandths is digits x 10^shift.
    int first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    digits = digits.mid(first);
    // All zeros is 0, whatever the sign or exponent.
    if (digits.isEmpty())
        return 0;
    // Worked example "12.345678": digits 12345678 with six decimals give shift -2, so two digits
    // are dropped. The first dropped digit is 7, so the result rounds up to 123457, that is
    // 12.3457. For "1e3" the shift is 7, giving 10000000.
    const int shift = exponent - fractionDigits + 4;
    bool roundUp = false;
    if (shift < 0) {
        const int drop = -shift;
        // Everything is below half a ten-thousandth, as in "1e-9", so the result is 0. When drop
        // equals the digit count, "0.00005" still rounds up to 1.
        if (drop > digits.size())
            return 0;
        roundUp = digits[digits.size() - drop] >= QLatin1Char('5');
        digits.chop(drop);
    } else {
        // Nineteen digits always fit in quint64, so neither the accumulation below nor the
        // round-up can wrap.
        if (digits.size() + shift > 19)
            return std::nullopt;
        digits += QString(shift, QLatin1Char('0'));
    }
    if (digits.size() > 19)
        return std::nullopt;
    quint64 magnitude = 0;
    for (QChar c : digits)
        magnitude = magnitude * 10 + static_cast<quint64>(c.unicode() - '0');
    if (roundUp)
        ++magnitude;
    // The sign is applied last, so rounding goes away from zero. A negative value may reach one
    // past qint64's maximum, which is exactly qint64's minimum.
    const quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min()
                                  : -static_cast<qint64>(magnitude);
    return static_cast<qint64>(magnitude);
}

// The C locale keeps the file's form independent of the user's locale settings.
QString CsvGoodsFile::formatPrice(qint64 value) {
    // The editor's plain form, always with a decimal point.
    return editMoney(value, QLocale::c());
}
