/*
 * Converts a register's settings records and goods to and from a JSON backup. `toJson` writes each
 * settings record twice: its bytes as hex under "raw", and a decoded, editable view under
 * "settings", plus the goods list. `fromJson` rebuilds every record from "raw" first, then decodes
 * those bytes again and compares each edited section or entry with that decoding. Entries that
 * match keep their raw bytes exactly. Changed entries must pass the editors' rules, and only their
 * own bytes are packed back in. Every refusal throws AppError naming a JSON path such as
 * "settings.taxes[2].rate".
 */
#include "Ubackup.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cstring>

#include "Ucodepage.h"
#include "Ucsvfile.h"
#include "Udeptsdata.h"
#include "Uerror.h"
#include "Uinaddr.h"
#include "Ulimitsdata.h"
#include "Utaxesdata.h"
#include "Utextlines.h"
#include "Uusers.h"
#include "qvtalvek.h"

namespace {

constexpr int AmountPlaces = 4;  // limits: ten-thousandths
constexpr int RatePlaces = 2;    // tax rates: hundredths of a percent
constexpr int TextLineMax = 22;  // the texts editor's line edits
// Byte limits of the single-byte text fields; the same limits cut the decoded text when a backup
// is written.
constexpr int InnMax = 12;
constexpr int OrgNameMax = 66;
constexpr int DeptNameMax = 12;
constexpr int TaxNameMax = 19;
constexpr int RawChunk = 32;     // bytes per hex line of a long raw record

// ---- raw bytes as hex lines -------------------------------------------------

QJsonValue hexLines(const uint8_t *bytes, int size, int chunk) {
    // A record no longer than `chunk` becomes one hex string, and a longer one an array of lines.
    // For example, 70 bytes with chunk 32 give lines of 64, 64 and 12 hex digits. rawAt reads both
    // forms back.
    if (size <= chunk)
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), size).toHex());
    QJsonArray lines;
    for (int at = 0; at < size; at += chunk)
        lines.append(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(bytes + at), std::min(chunk, size - at)).toHex()));
    return lines;
}

// ---- the decoded sections -----------------------------------------------------

QString text(const QByteArray &bytes) { return fromAnsi(bytes); }

QString blockText(const std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> &block) {
    return text(zeroTerminated(reinterpret_cast<const char *>(block.data()), TALVEK_TEXT_BLOCK_SIZE));
}

// "slot" is the position counted from 1. "number" is the record's own number, which "autoStart"
// refers to when it is read back.
QJsonObject cashierObject(const UserList &list, int i) {
    return QJsonObject{{QStringLiteral("slot"), i + 1},
                       {QStringLiteral("number"), list.record(i).number},
                       {QStringLiteral("name"), list.name(i)},
                       {QStringLiteral("barcode"), list.barcode(i)},
                       {QStringLiteral("active"), list.isActive(i)}};
}

QJsonObject deptObject(const DeptsEditorData &d, int i) {
    return QJsonObject{{QStringLiteral("number"), i + 1},
                       {QStringLiteral("name"), d.deptName(i)},
                       {QStringLiteral("tax"), d.dept(i).tax},
                       {QStringLiteral("digits"), d.dept(i).digits}};
}

// The rate is a string with two decimal places, for example a stored 1800 becomes "18.00", so no
// precision is lost through JSON doubles.
QJsonObject taxObject(const TaxesEditorData &t, int i) {
    return QJsonObject{{QStringLiteral("number"), i + 1},
                       {QStringLiteral("name"), t.name(i)},
                       {QStringLiteral("rate"), scaledText(t.tax(i).rate, RatePlaces)},
                       {QStringLiteral("inclusive"), t.tax(i).inclusive != 0}};
}

QJsonObject goodsObject(const GoodsRow &row) {
    QJsonObject o;
    // Absent optional fields become JSON null, which goodsAt reads back as absent.
    o.insert(QStringLiteral("intcode"), row.intcode ? QJsonValue(*row.intcode) : QJsonValue());
    o.insert(QStringLiteral("name"), row.name);
    o.insert(QStringLiteral("barcode"), row.barcode);
    o.insert(QStringLiteral("dept"), row.dept ? QJsonValue(*row.dept) : QJsonValue());
    o.insert(QStringLiteral("price"),
             row.price ? QJsonValue(CsvGoodsFile::formatPrice(*row.price)) : QJsonValue());
    return o;
}

// ---- reading: a path for every message ---------------------------------------

[[noreturn]] void refuse(const QString &path, const QString &reason) {
    // Every reading error goes through here, for example "Файл резервной копии отклонен:
    // settings.limits.maxPrice: …".
    throw AppError(QStringLiteral("Файл резервной копии отклонен: %1: %2").arg(path, reason));
}

QJsonValue member(const QJsonObject &o, const QString &path, const QString &key) {
    // A missing key is reported at its full path, the parent's path plus ".key".
    if (!o.contains(key))
        refuse(path + QLatin1Char('.') + key, QStringLiteral("поле отсутствует"));
    return o.value(key);
}

QJsonObject objectAt(const QJsonValue &v, const QString &path) {
    if (!v.isObject())
        refuse(path, QStringLiteral("ожидался объект"));
    return v.toObject();
}

QJsonArray arrayAt(const QJsonValue &v, const QString &path, int size = -1) {
    if (!v.isArray())
        refuse(path, QStringLiteral("ожидался массив"));
    const QJsonArray a = v.toArray();
    if (size >= 0 && a.size() != size)
        refuse(path, QStringLiteral("ожидалось %1 элементов, найдено %2").arg(size).arg(a.size()));
    return a;
}

QString stringAt(const QJsonValue &v, const QString &path) {
    if (!v.isString())
        refuse(path, QStringLiteral("ожидалась строка"));
    return v.toString();
}

qint64 integerAt(const QJsonValue &v, const QString &path, qint64 low, qint64 high) {
    // Only JSON numbers that are whole and lie in [low, high] pass. 3.0 gives 3, while 3.5, "3" or
    // true are refused; the range is checked on the double.
    const double d = v.toDouble();
    if (!v.isDouble() || d != static_cast<double>(static_cast<qint64>(d)) || d < low || d > high)
        refuse(path, QStringLiteral("ожидалось целое число от %1 до %2").arg(low).arg(high));
    return static_cast<qint64>(d);
}

bool boolAt(const QJsonValue &v, const QString &path) {
    if (!v.isBool())
        refuse(path, QStringLiteral("ожидалось true или false"));
    return v.toBool();
}

quint64 scaledAt(const QJsonValue &v, const QString &path, int places) {
    // The value must be a string, for example "12.5" with 4 places gives 125000. A bare number or
    // too many decimals is refused.
    const std::optional<quint64> count = parseScaled(stringAt(v, path), places);
    if (!count)
        refuse(path, QStringLiteral("ожидалось число в строке, не более %1 знаков после точки")
                         .arg(places));
    return *count;
}

// The same keys as the record decoded from the raw bytes, each of the same JSON type.
QJsonObject recordAt(const QJsonValue &v, const QString &path, const QJsonObject &shape) {
    const QJsonObject o = objectAt(v, path);
    for (auto it = shape.begin(); it != shape.end(); ++it) {
        const QJsonValue field = member(o, path, it.key());
        // A null on either side matches any type, so goods fields may hold null or a value. Any
        // other type change, such as a number written as a string, is refused.
        if (field.type() != it.value().type() && !(it.value().isNull() || field.isNull()))
            refuse(path + QLatin1Char('.') + it.key(), QStringLiteral("неверный тип значения"));
    }
    // Extra keys are refused, so a misspelled "nmae" is not silently ignored.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!shape.contains(it.key()))
            refuse(path + QLatin1Char('.') + it.key(), QStringLiteral("неизвестное поле"));
    return o;
}

// An integer field: the editor's range when the person changed it, any
// value the record's byte can hold when it is still as read.
qint64 editedInteger(const QJsonObject &o, const QJsonObject &raw, const QString &path, const QString &key,
                     qint64 low, qint64 high) {
    // For example, digits read as 9 and left alone passes against 0..255, but changed from 5 to 9
    // it is refused against the editor's 3..8.
    const bool unchanged = o.value(key) == raw.value(key);
    return integerAt(o.value(key), path + QLatin1Char('.') + key, unchanged ? 0 : low, unchanged ? 255 : high);
}

void sameAs(const QJsonObject &edited, const QJsonObject &raw, const QString &path, const QString &key) {
    // Fields that identify an entry cannot be edited; any difference from the raw decoding is
    // refused.
    if (edited.value(key) != raw.value(key))
        refuse(path + QLatin1Char('.') + key, QStringLiteral("поле не меняется"));
}

// Single-byte text of at most `max` bytes.
QByteArray ansiAt(const QString &value, const QString &path, int max) {
    // The length is counted in bytes after conversion to the single-byte code page.
    const QByteArray bytes = toAnsi(value);
    if (bytes.size() > max)
        refuse(path, QStringLiteral("длиннее %1 символов").arg(max));
    return bytes;
}

// A receipt text of at most three lines of 22 characters.
TextLines linesAt(const QString &value, const QString &path) {
    const QByteArray bytes = toAnsi(value);
    // For example, "A\nB" gives two lines; a fourth line, or any line over 22 bytes, is refused.
    // Lines not given keep TextLines' default value.
    const QList<QByteArray> parts = bytes.split('\n');
    if (parts.size() > 3)
        refuse(path, QStringLiteral("больше трех строк"));
    TextLines lines;
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].size() > TextLineMax)
            refuse(path, QStringLiteral("строка %1 длиннее %2 символов").arg(i + 1).arg(TextLineMax));
        lines[static_cast<size_t>(i)] = parts[i];
    }
    return lines;
}

// Reads one raw record, given as a single hex string or as an array of hex lines joined in order,
// into exactly N bytes.
template <size_t N>
void rawAt(const QJsonObject &raw, const QString &key, std::array<uint8_t, N> &out) {
    const QString path = QStringLiteral("raw.") + key;
    const QJsonValue v = member(raw, QStringLiteral("raw"), key);
    QString hex;
    if (v.isArray()) {
        for (const QJsonValue &line : v.toArray())
            hex += stringAt(line, path);
    } else {
        hex = stringAt(v, path);
    }
    const QByteArray latin = hex.toLatin1();
    const QByteArray bytes = QByteArray::fromHex(latin);
    // The text must have exactly 2·N characters, decode to N bytes and re-encode to the same
    // lowercase hex. A character that fromHex would skip therefore cannot pass, while uppercase
    // digits are accepted.
    if (latin.size() != static_cast<int>(2 * N) || bytes.size() != static_cast<int>(N) ||
        bytes.toHex() != latin.toLower())
        refuse(path, QStringLiteral("ожидалось %1 байт в шестнадцатеричной записи").arg(N));
    std::memcpy(out.data(), bytes.constData(), N);
}

// ---- edited records, packed by their editors' rules ---------------------------

void mergeCashiers(const QJsonValue &v, RegisterSettings &s) {
    const QString path = QStringLiteral("settings.cashiers");
    // Decoded from the bytes just read from raw. It is both the shape the edited section must have
    // and the reference for what "unchanged" means.
    const QJsonObject fromRaw = BackupSections::cashiers(s);
    const QJsonObject section = recordAt(v, path, fromRaw);
    const QJsonArray list = arrayAt(section.value(QStringLiteral("list")), path + QStringLiteral(".list"),
                                    UserList::Count);
    const QJsonArray rawList = fromRaw.value(QStringLiteral("list")).toArray();
    UserList users;
    users.fill(s.users.data(), s.userConfig.data());
    // Starts as the raw bytes, and only edited slots are overwritten, so untouched slots keep
    // every byte, including ones the editor does not show.
    std::array<uint8_t, TALVEK_USERS_SIZE> packed = s.users;
    for (int i = 0; i < UserList::Count; ++i) {
        const QString at = QStringLiteral("%1.list[%2]").arg(path).arg(i);
        const QJsonObject rawRecord = rawList.at(i).toObject();
        const QJsonObject o = recordAt(list.at(i), at, rawRecord);
        // An entry equal to its raw decoding is skipped, and its bytes stay as read.
        if (o == rawRecord)
            continue;
        sameAs(o, rawRecord, at, QStringLiteral("slot"));
        sameAs(o, rawRecord, at, QStringLiteral("number"));
        UserEdit edit;
        edit.name = stringAt(o.value(QStringLiteral("name")), at + QStringLiteral(".name"));
        edit.barcode = stringAt(o.value(QStringLiteral("barcode")), at + QStringLiteral(".barcode"));
        edit.active = boolAt(o.value(QStringLiteral("active")), at + QStringLiteral(".active"));
        // Only the length is checked here, on the trimmed value; the bytes are not used.
        ansiAt(trimBlanks(edit.name), at + QStringLiteral(".name"), UserList::NameMax);
        ansiAt(trimBlanks(edit.barcode), at + QStringLiteral(".barcode"), UserList::BarcodeMax);
        if (users.apply(i, edit) != UserList::ApplyResult::Applied)
            refuse(at + QStringLiteral(".name"), QStringLiteral("Имя не может быть пустым"));
        // `pack` writes the whole table, so it goes into a copy, and only slot i's
        // TALVEK_USER_SIZE bytes at offset TALVEK_USER_SIZE·i are taken. For example, slot 2
        // starts at 2·TALVEK_USER_SIZE.
        std::array<uint8_t, TALVEK_USERS_SIZE> all = s.users;
        users.pack(all.data());
        std::memcpy(packed.data() + TALVEK_USER_SIZE * i, all.data() + TALVEK_USER_SIZE * i,
                    TALVEK_USER_SIZE);
    }
    s.users = packed;
    const QString autoPath = path + QStringLiteral(".autoStart");
    const qint64 autoStart = integerAt(section.value(QStringLiteral("autoStart")), autoPath, 0, 255);
    // A changed autoStart must be 0 or the number of a listed cashier. The config is then rebuilt
    // from the editor with its first byte set to the new value; an unchanged value leaves the
    // config bytes as read.
    if (autoStart != s.userConfig[0]) {
        bool known = autoStart == 0;
        for (int i = 0; i < UserList::Count; ++i)
            known = known || users.record(i).number == autoStart;
        if (!known)
            refuse(autoPath, QStringLiteral("нет кассира с номером %1").arg(autoStart));
        s.userConfig = users.config();
        s.userConfig[0] = static_cast<uint8_t>(autoStart);
    }
}

void mergeDepts(const QJsonValue &v, RegisterSettings &s) {
    const QString path = QStringLiteral("settings.departments");
    const QJsonArray fromRaw = BackupSections::departments(s);
    // The list must have exactly DeptCount entries, one per department in order.
    const QJsonArray list = arrayAt(v, path, DeptsEditorData::DeptCount);
    DeptsEditorData depts;
    depts.fill(s.depts.data(), s.taxes.data());
    std::array<uint8_t, TALVEK_DEPTS_SIZE> packed = s.depts;
    for (int i = 0; i < DeptsEditorData::DeptCount; ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(path).arg(i);
        const QJsonObject rawRecord = fromRaw.at(i).toObject();
        const QJsonObject o = recordAt(list.at(i), at, rawRecord);
        if (o == rawRecord)
            continue;
        sameAs(o, rawRecord, at, QStringLiteral("number"));
        const QString name = stringAt(o.value(QStringLiteral("name")), at + QStringLiteral(".name"));
        ansiAt(trimBlanks(name), at + QStringLiteral(".name"), DeptNameMax);
        // The file counts taxes from 1 and the editor takes an index, so a tax of 3 passes as 2
        // and 0 passes as -1. An unchanged value may be any byte.
        const int tax = static_cast<int>(
            editedInteger(o, rawRecord, at, QStringLiteral("tax"), 0, DeptsEditorData::TaxCount));
        const int digits = static_cast<int>(editedInteger(o, rawRecord, at, QStringLiteral("digits"), 3, 8));
        if (const std::optional<QString> refusal = depts.apply(i, name, digits, tax - 1))
            refuse(at + QStringLiteral(".name"), *refusal);
        // Packed into a zeroed table, of which only department i's TALVEK_DEPT_SIZE bytes are
        // copied into `packed`.
        std::array<uint8_t, TALVEK_DEPTS_SIZE> all{};
        depts.pack(all.data());
        std::memcpy(packed.data() + TALVEK_DEPT_SIZE * i, all.data() + TALVEK_DEPT_SIZE * i,
                    TALVEK_DEPT_SIZE);
    }
    s.depts = packed;
}

void mergeTaxes(const QJsonValue &v, RegisterSettings &s) {
    const QString path = QStringLiteral("settings.taxes");
    const QJsonArray fromRaw = BackupSections::taxes(s);
    const QJsonArray list = arrayAt(v, path, TaxesEditorData::TaxCount);
    TaxesEditorData taxes;
    taxes.fill(s.taxes.data());
    std::array<uint8_t, TALVEK_TAXES_SIZE> packed = s.taxes;
    for (int i = 0; i < TaxesEditorData::TaxCount; ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(path).arg(i);
        const QJsonObject rawRecord = fromRaw.at(i).toObject();
        const QJsonObject o = recordAt(list.at(i), at, rawRecord);
        if (o == rawRecord)
            continue;
        sameAs(o, rawRecord, at, QStringLiteral("number"));
        const QString name = stringAt(o.value(QStringLiteral("name")), at + QStringLiteral(".name"));
        ansiAt(trimBlanks(name), at + QStringLiteral(".name"), TaxNameMax);
        // For example, "18.5" becomes 1850 hundredths and then 18.5 for the editor; more than two
        // decimals is refused.
        const quint64 rate = scaledAt(o.value(QStringLiteral("rate")), at + QStringLiteral(".rate"), RatePlaces);
        const bool inclusive = boolAt(o.value(QStringLiteral("inclusive")), at + QStringLiteral(".inclusive"));
        if (const std::optional<QString> refusal =
                taxes.apply(i, name, static_cast<double>(rate) / 100.0, inclusive))
            refuse(at, *refusal);
        std::array<uint8_t, TALVEK_TAXES_SIZE> all{};
        taxes.pack(all.data());
        std::memcpy(packed.data() + TALVEK_TAX_SIZE * i, all.data() + TALVEK_TAX_SIZE * i,
                    TALVEK_TAX_SIZE);
    }
    s.taxes = packed;
}

void mergeLimits(const QJsonValue &v, RegisterSettings &s) {
    const QString path = QStringLiteral("settings.limits");
    const QJsonObject rawRecord = BackupSections::limits(s);
    const QJsonObject o = recordAt(v, path, rawRecord);
    // An unchanged section leaves the limits bytes exactly as read. Any change repacks the whole
    // record from the values below.
    if (o == rawRecord)
        return;
    auto at = [&](const char *key) { return path + QLatin1Char('.') + QLatin1String(key); };
    LimitsValues values;
    values.maxDept = static_cast<int>(editedInteger(o, rawRecord, path, QStringLiteral("maxDept"), 1, Ulimits::DeptCount));
    // The file counts the default department from 1, as `limits()` writes it. Subtracting 1 gives
    // the editor's index, so 0 becomes -1 for `validate` to judge.
    values.defDeptIndex = static_cast<int>(integerAt(o.value(QStringLiteral("defDept")), at("defDept"), 0, Ulimits::DeptCount)) - 1;
    const auto amount = [&](const char *key) {
        // The amounts are strings in ten-thousandths, for example "99.5" becomes 995000 and then
        // 99.5.
        return static_cast<double>(scaledAt(o.value(QLatin1String(key)), at(key), AmountPlaces)) / 10000.0;
    };
    values.maxPrice = amount("maxPrice");
    values.maxDeposit = amount("maxDeposit");
    values.maxQuant = amount("maxQuant");
    values.autoIncass = boolAt(o.value(QStringLiteral("autoIncass")), at("autoIncass"));
    values.editPrice = boolAt(o.value(QStringLiteral("editPrice")), at("editPrice"));
    // `validate` judges the values together; its reason is reported against the whole section.
    if (const std::optional<QString> refusal = Ulimits::validate(values))
        refuse(path, *refusal);
    const _TalvekLimits limits = Ulimits::toLimits(values);
    qv_talvek_pack_limits(s.limits.data(), &limits);
}

void mergeTexts(const QJsonValue &v, RegisterSettings &s) {
    const QString path = QStringLiteral("settings.texts");
    const QJsonObject rawRecord = BackupSections::texts(s);
    const QJsonObject o = recordAt(v, path, rawRecord);
    auto changed = [&](const char *key) { return o.value(QLatin1String(key)) != rawRecord.value(QLatin1String(key)); };
    auto at = [&](const char *key) { return path + QLatin1Char('.') + QLatin1String(key); };
    // The org info is unpacked and repacked only when the INN or name changed, so otherwise its
    // bytes stay as read.
    if (changed("inn") || changed("orgName")) {
        _TalvekOrgInfo info{};
        qv_talvek_unpack_orginfo(&info, s.orgInfo.data());
        if (changed("inn")) {
            const QByteArray inn = ansiAt(trimBlanks(stringAt(o.value(QStringLiteral("inn")), at("inn"))), at("inn"), InnMax);
            // Zeroed before copying, so a shorter new value leaves none of the old bytes behind.
            std::memset(info.inn, 0, sizeof info.inn);
            std::memcpy(info.inn, inn.constData(), static_cast<size_t>(inn.size()));
        }
        if (changed("orgName")) {
            // Up to three lines, joined into one value, which must still fit 66 bytes.
            const QByteArray name = joinLines(linesAt(stringAt(o.value(QStringLiteral("orgName")), at("orgName")), at("orgName")));
            if (name.size() > OrgNameMax)
                refuse(at("orgName"), QStringLiteral("длиннее %1 символов").arg(OrgNameMax));
            std::memset(info.orgName, 0, sizeof info.orgName);
            std::memcpy(info.orgName, name.constData(), static_cast<size_t>(name.size()));
        }
        qv_talvek_pack_orginfo(s.orgInfo.data(), &info);
    }
    // A changed header or footer replaces its whole block, zero-filled first; an unchanged one
    // keeps its raw bytes.
    const auto block = [&](const char *key, std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> &out) {
        if (!changed(key))
            return;
        const QByteArray joined = joinLines(linesAt(stringAt(o.value(QLatin1String(key)), at(key)), at(key)));
        out.fill(0);
        std::memcpy(out.data(), joined.constData(), static_cast<size_t>(joined.size()));
    };
    block("header", s.header);
    block("footer", s.footer);
}

void mergeNetwork(const QJsonValue &v, RegisterSettings &s) {
    const QString path = QStringLiteral("settings.network");
    const QJsonObject rawRecord = BackupSections::network(s);
    const QJsonObject o = recordAt(v, path, rawRecord);
    if (o == rawRecord)
        return;
    struct Field { const char *key; const char *message; };
    const Field fields[] = {{"addr", "Некорректное значение IP адреса"},
                            {"mask", "Некорректное значение маски"},
                            {"gate", "Некорректное значение шлюза"},
                            {"dns", "Некорректное значение DNS сервера"}};
    // Once any field changed, all four are parsed and packed together. A value that parseInetAddr
    // rejects is refused with that field's own message.
    uint32_t parsed[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QString at = path + QLatin1Char('.') + QLatin1String(fields[i].key);
        const std::optional<InAddrBytes> bytes = parseInetAddr(toAnsi(stringAt(o.value(QLatin1String(fields[i].key)), at)));
        if (!bytes)
            refuse(at, QString::fromUtf8(fields[i].message));
        parsed[i] = inAddrToField(*bytes);
    }
    const _TalvekNetwork net{parsed[0], parsed[1], parsed[2], parsed[3]};
    qv_talvek_pack_network(s.network.data(), &net);
}

std::vector<GoodsRow> goodsAt(const QJsonValue &v) {
    const QString path = QStringLiteral("goods");
    const QJsonArray list = arrayAt(v, path);
    // The shape comes from a row with every optional field set, so the types are number, string,
    // number and price string; recordAt also lets any of them be null.
    const QJsonObject shape = goodsObject(GoodsRow{1, QString(), QString(), 1, 1, 0});
    std::vector<GoodsRow> rows;
    rows.reserve(static_cast<size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(path).arg(i);
        const QJsonObject o = recordAt(list.at(i), at, shape);
        GoodsRow row;
        // Null means absent. Otherwise the value must be a whole number within the qint32 range.
        const auto number = [&](const char *key) -> std::optional<qint32> {
            const QJsonValue field = o.value(QLatin1String(key));
            if (field.isNull())
                return std::nullopt;
            return static_cast<qint32>(integerAt(field, at + QLatin1Char('.') + QLatin1String(key),
                                                 std::numeric_limits<qint32>::min(),
                                                 std::numeric_limits<qint32>::max()));
        };
        row.intcode = number("intcode");
        row.dept = number("dept");
        row.name = stringAt(o.value(QStringLiteral("name")), at + QStringLiteral(".name"));
        row.barcode = stringAt(o.value(QStringLiteral("barcode")), at + QStringLiteral(".barcode"));
        // The length is counted in the string's characters against the table's field sizes.
        if (row.name.size() > GoodsTable::NameSize)
            refuse(at + QStringLiteral(".name"), QStringLiteral("длиннее %1 символов").arg(GoodsTable::NameSize));
        if (row.barcode.size() > GoodsTable::BarcodeSize)
            refuse(at + QStringLiteral(".barcode"), QStringLiteral("длиннее %1 символов").arg(GoodsTable::BarcodeSize));
        const QJsonValue price = o.value(QStringLiteral("price"));
        if (!price.isNull()) {
            row.price = CsvGoodsFile::parsePrice(stringAt(price, at + QStringLiteral(".price")));
            if (!row.price)
                refuse(at + QStringLiteral(".price"), QStringLiteral("ожидалось число в строке"));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// ---- public ----------------------------------------------------------------------

QString scaledText(quint64 count, int places) {
    // For example, 123456 with 4 places gives unit 10000 and "12.3456", and 5 with 2 places gives
    // "0.05".
    quint64 unit = 1;
    for (int i = 0; i < places; ++i)
        unit *= 10;
    QString fraction = QString::number(count % unit).rightJustified(places, QLatin1Char('0'));
    return QString::number(count / unit) + QLatin1Char('.') + fraction;
}

std::optional<quint64> parseScaled(const QString &text, int places) {
    const int point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // "12." and ".5" are refused, as is "1.23456" when places is 4; a bare "12" is accepted.
    if (whole.isEmpty() || fraction.size() > places || (point >= 0 && fraction.isEmpty()))
        return std::nullopt;
    // Any 64-bit count is a valid amount: refuse only what overflows.
    quint64 count = 0;
    // Each digit multiplies by 10 and adds with overflow checks, so a value beyond the 64-bit
    // range is refused instead of wrapping.
    const auto push = [&count](quint64 digit) {
        return !__builtin_mul_overflow(count, quint64(10), &count) &&
               !__builtin_add_overflow(count, digit, &count);
    };
    // The fraction is padded on the right to `places` digits, so "1.5" with 2 places reads the
    // digits "150", giving 150. A sign, space or any other non-digit refuses the whole text.
    for (QChar c : whole + fraction.leftJustified(places, QLatin1Char('0'))) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || !push(static_cast<quint64>(c.unicode() - '0')))
            return std::nullopt;
    }
    return count;
}

namespace BackupSections {

QJsonObject cashiers(const RegisterSettings &s) {
    UserList users;
    users.fill(s.users.data(), s.userConfig.data());
    QJsonArray list;
    for (int i = 0; i < UserList::Count; ++i)
        list.append(cashierObject(users, i));
    // Sections that fromJson compares the edited JSON with, so each must decode the same bytes the
    // same way every time.
    return QJsonObject{{QStringLiteral("autoStart"), users.autoStart()}, {QStringLiteral("list"), list}};
}

QJsonArray departments(const RegisterSettings &s) {
    DeptsEditorData depts;
    depts.fill(s.depts.data(), s.taxes.data());
    QJsonArray list;
    for (int i = 0; i < DeptsEditorData::DeptCount; ++i)
        list.append(deptObject(depts, i));
    return list;
}

QJsonArray taxes(const RegisterSettings &s) {
    TaxesEditorData taxes;
    taxes.fill(s.taxes.data());
    QJsonArray list;
    for (int i = 0; i < TaxesEditorData::TaxCount; ++i)
        list.append(taxObject(taxes, i));
    return list;
}

QJsonObject limits(const RegisterSettings &s) {
    _TalvekLimits limits{};
    qv_talvek_unpack_limits(&limits, s.limits.data());
    const LimitsValues values = Ulimits::toValues(limits);
    // The amounts come straight from the unpacked counts, while the other fields go through
    // `toValues`; defDept is shown counting from 1.
    return QJsonObject{{QStringLiteral("maxDept"), values.maxDept},
                       {QStringLiteral("defDept"), values.defDeptIndex + 1},
                       {QStringLiteral("maxPrice"), scaledText(limits.maxPrice, AmountPlaces)},
                       {QStringLiteral("maxDeposit"), scaledText(limits.maxDeposit, AmountPlaces)},
                       {QStringLiteral("maxQuant"), scaledText(limits.maxQuant, AmountPlaces)},
                       {QStringLiteral("autoIncass"), values.autoIncass},
                       {QStringLiteral("editPrice"), values.editPrice}};
}

QJsonObject texts(const RegisterSettings &s) {
    _TalvekOrgInfo info{};
    qv_talvek_unpack_orginfo(&info, s.orgInfo.data());
    return QJsonObject{{QStringLiteral("inn"), text(zeroTerminated(info.inn, InnMax))},
                       {QStringLiteral("orgName"), text(zeroTerminated(info.orgName, OrgNameMax))},
                       {QStringLiteral("header"), blockText(s.header)},
                       {QStringLiteral("footer"), blockText(s.footer)}};
}

QJsonObject network(const RegisterSettings &s) {
    _TalvekNetwork net{};
    qv_talvek_unpack_network(&net, s.network.data());
    return QJsonObject{{QStringLiteral("addr"), formatInetAddr(inAddrFromField(net.addr))},
                       {QStringLiteral("mask"), formatInetAddr(inAddrFromField(net.mask))},
                       {QStringLiteral("gate"), formatInetAddr(inAddrFromField(net.gate))},
                       {QStringLiteral("dns"), formatInetAddr(inAddrFromField(net.dns))}};
}

QJsonArray goods(const std::vector<GoodsRow> &rows) {
    QJsonArray list;
    for (const GoodsRow &row : rows)
        list.append(goodsObject(row));
    return list;
}

}  // namespace BackupSections

QByteArray Backup::toJson() const {
    const RegisterSettings &s = settings;
    // Users, departments and taxes are chunked by their record size, so each hex line holds one
    // entry; the other records use 32-byte lines.
    const QJsonObject raw{
        {QStringLiteral("users"), hexLines(s.users.data(), TALVEK_USERS_SIZE, TALVEK_USER_SIZE)},
        {QStringLiteral("userConfig"), hexLines(s.userConfig.data(), TALVEK_USERCFG_SIZE, RawChunk)},
        {QStringLiteral("departments"), hexLines(s.depts.data(), TALVEK_DEPTS_SIZE, TALVEK_DEPT_SIZE)},
        {QStringLiteral("taxes"), hexLines(s.taxes.data(), TALVEK_TAXES_SIZE, TALVEK_TAX_SIZE)},
        {QStringLiteral("limits"), hexLines(s.limits.data(), TALVEK_LIMITS_SIZE, TALVEK_LIMITS_SIZE)},
        {QStringLiteral("orgInfo"), hexLines(s.orgInfo.data(), TALVEK_TEXT_BLOCK_SIZE, RawChunk)},
        {QStringLiteral("header"), hexLines(s.header.data(), TALVEK_TEXT_BLOCK_SIZE, RawChunk)},
        {QStringLiteral("footer"), hexLines(s.footer.data(), TALVEK_TEXT_BLOCK_SIZE, RawChunk)},
        {QStringLiteral("network"), hexLines(s.network.data(), TALVEK_NETWORK_SIZE, RawChunk)}};
    // Decoded from the same bytes as "raw", so a file read back unedited changes nothing.
    const QJsonObject decoded{{QStringLiteral("cashiers"), BackupSections::cashiers(s)},
                              {QStringLiteral("departments"), BackupSections::departments(s)},
                              {QStringLiteral("taxes"), BackupSections::taxes(s)},
                              {QStringLiteral("limits"), BackupSections::limits(s)},
                              {QStringLiteral("texts"), BackupSections::texts(s)},
                              {QStringLiteral("network"), BackupSections::network(s)}};
    const QJsonObject root{
        {QStringLiteral("format"), QLatin1String(FormatName)},
        {QStringLiteral("version"), Version},
        {QStringLiteral("created"), source.created.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("source"), QJsonObject{{QStringLiteral("host"), source.host},
                                               {QStringLiteral("port"), source.port}}},
        {QStringLiteral("settings"), decoded},
        {QStringLiteral("raw"), raw},
        {QStringLiteral("goods"), BackupSections::goods(goods)}};
    // Indented output, one key per line.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Backup Backup::fromJson(const QByteArray &bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // The parser's message and byte offset are reported.
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("Файл резервной копии поврежден: %1 (позиция %2)")
                           .arg(error.errorString())
                           .arg(error.offset));
    if (!doc.isObject())
        throw AppError(QStringLiteral("Файл резервной копии поврежден: ожидался объект JSON"));
    const QJsonObject root = doc.object();
    const QString top = QStringLiteral("файл");
    // A missing or non-string "format" reads as an empty string and is refused here.
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName))
        refuse(QStringLiteral("format"), QStringLiteral("это не резервная копия ККМ (ожидалось \"%1\")")
                                             .arg(QLatin1String(FormatName)));
    // The version must be a whole number and then equal `Version` exactly; older and newer files
    // are both refused.
    const qint64 version = integerAt(member(root, top, QStringLiteral("version")), QStringLiteral("version"), 0, 1 << 30);
    if (version != Version)
        refuse(QStringLiteral("version"), QStringLiteral("версия %1 не поддерживается (поддерживается %2)")
                                              .arg(version)
                                              .arg(Version));
    Backup backup;
    const QJsonObject source = objectAt(member(root, top, QStringLiteral("source")), QStringLiteral("source"));
    backup.source.host = stringAt(member(source, QStringLiteral("source"), QStringLiteral("host")), QStringLiteral("source.host"));
    // Any port from 0 to 65535 is accepted here.
    backup.source.port = static_cast<int>(integerAt(member(source, QStringLiteral("source"), QStringLiteral("port")), QStringLiteral("source.port"), 0, 65535));
    const QString created = stringAt(member(root, top, QStringLiteral("created")), QStringLiteral("created"));
    backup.source.created = QDateTime::fromString(created, Qt::ISODate);
    if (!backup.source.created.isValid())
        refuse(QStringLiteral("created"), QStringLiteral("ожидалась дата ISO 8601"));

    const QJsonObject raw = objectAt(member(root, top, QStringLiteral("raw")), QStringLiteral("raw"));
    RegisterSettings &s = backup.settings;
    // Raw first: every merge below decodes these bytes to find which edited fields differ, and
    // writes into them.
    rawAt(raw, QStringLiteral("users"), s.users);
    rawAt(raw, QStringLiteral("userConfig"), s.userConfig);
    rawAt(raw, QStringLiteral("departments"), s.depts);
    rawAt(raw, QStringLiteral("taxes"), s.taxes);
    rawAt(raw, QStringLiteral("limits"), s.limits);
    rawAt(raw, QStringLiteral("orgInfo"), s.orgInfo);
    rawAt(raw, QStringLiteral("header"), s.header);
    rawAt(raw, QStringLiteral("footer"), s.footer);
    rawAt(raw, QStringLiteral("network"), s.network);

    const QString at = QStringLiteral("settings");
    const QJsonObject decoded = objectAt(member(root, top, at), at);
    // Taxes before departments: a department's tax list is the new one.
    mergeCashiers(member(decoded, at, QStringLiteral("cashiers")), s);
    mergeTaxes(member(decoded, at, QStringLiteral("taxes")), s);
    mergeDepts(member(decoded, at, QStringLiteral("departments")), s);
    mergeLimits(member(decoded, at, QStringLiteral("limits")), s);
    mergeTexts(member(decoded, at, QStringLiteral("texts")), s);
    mergeNetwork(member(decoded, at, QStringLiteral("network")), s);
    // Goods are read last; their rows are not checked against the goods rules here.
    backup.goods = goodsAt(member(root, top, QStringLiteral("goods")));
    return backup;
}
