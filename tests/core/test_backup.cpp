// The backup file on its own: raw bytes come back exactly, whatever they
// hold; an edited record is packed by its editor's rules and nothing else
// moves; amounts keep every digit.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "Ubackup.h"
#include "Uerror.h"
#include "Uusers.h"
#include "qvtalvek.h"

namespace {

// Fills bytes from position and seed; for example, with seed 1, byte 0 is 1 and byte 8 is 1 + 56 +
// 1 = 58. The uint8_t cast wraps values modulo 256, and a different seed per record keeps the
// records distinct.
template <size_t N>
void fillPattern(std::array<uint8_t, N> &bytes, uint8_t seed) {
    for (size_t i = 0; i < N; ++i)
        bytes[i] = uint8_t(seed + i * 7 + (i >> 3));
}

// Every byte of every record set to something, texts included.
Backup anyBackup() {
    Backup b;
    b.source = {QStringLiteral("127.0.0.1"), 18080, QDateTime::fromString(QStringLiteral("2026-12-13T02:00:00Z"), Qt::ISODate)};
    // Every settings array is filled in full, so the round-trip test checks every byte, not only
    // the fields the editors show.
    RegisterSettings &s = b.settings;
    fillPattern(s.users, 1);
    fillPattern(s.userConfig, 2);
    fillPattern(s.depts, 3);
    fillPattern(s.taxes, 4);
    fillPattern(s.limits, 5);
    fillPattern(s.orgInfo, 6);
    fillPattern(s.header, 7);
    fillPattern(s.footer, 8);
    fillPattern(s.network, 9);
    GoodsRow row;
    row.intcode = 7;
    row.name = QStringLiteral("Чай \"Слон\", 100 г");
    row.barcode = QStringLiteral("4600000000001");
    row.dept = 3;
    row.price = 123456789;  // 12345.6789
    b.goods = {row};
    return b;
}

// Returns the "settings" object; JSON that does not parse, or has no such key, gives an empty
// object.
QJsonObject settingsOf(const QByteArray &json) {
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("settings")).toObject();
}

// Replaces only "settings" and serialises again, keeping the other top-level keys.
QByteArray withSettings(const QByteArray &json, const QJsonObject &settings) {
    QJsonObject root = QJsonDocument::fromJson(json).object();
    root.insert(QStringLiteral("settings"), settings);
    return QJsonDocument(root).toJson();
}

}  // namespace

TEST(BackupFile, AnyBytesComeBackExactly) {
    const Backup original = anyBackup();
    const QByteArray json = original.toJson();
    const Backup read = Backup::fromJson(json);
    // Settings are compared as whole byte arrays, so one lost or moved byte fails the test.
    EXPECT_TRUE(read.settings == original.settings);
    ASSERT_EQ(read.goods.size(), 1u);
    EXPECT_EQ(read.goods[0].name, original.goods[0].name);
    EXPECT_EQ(*read.goods[0].price, 123456789);
    EXPECT_EQ(read.source.port, 18080);
    // Writing back what was read must give the same bytes, so the file format is stable.
    EXPECT_EQ(read.toJson(), json);  // stable: the same file again
}

TEST(BackupFile, AnEditedCashierIsPackedByTheEditorAndOnlyItsRecordMoves) {
    Backup original = anyBackup();
    // Cashier 3 a real one with a number, so the editor's apply keeps it.
    original.settings.users[2 * 32] = 3;
    const QByteArray json = original.toJson();
    QJsonObject settings = settingsOf(json);
    QJsonObject cashiers = settings.value(QStringLiteral("cashiers")).toObject();
    QJsonArray list = cashiers.value(QStringLiteral("list")).toArray();
    QJsonObject third = list.at(2).toObject();
    third.insert(QStringLiteral("name"), QStringLiteral("  Петрова  "));
    third.insert(QStringLiteral("active"), true);
    list.replace(2, third);
    cashiers.insert(QStringLiteral("list"), list);
    settings.insert(QStringLiteral("cashiers"), cashiers);

    const Backup read = Backup::fromJson(withSettings(json, settings));
    for (size_t i = 0; i < TALVEK_USERS_SIZE; ++i) {
        // Every byte outside 64..95 must be unchanged; inside that range only the unpacked fields
        // are checked.
        if (i < 64 || i >= 96) {
            ASSERT_EQ(read.settings.users[i], original.settings.users[i]) << "byte " << i;
        }
    }
    _TalvekUser user{};
    qv_talvek_unpack_user(&user, read.settings.users.data() + 64);
    EXPECT_STREQ(user.name, "\xcf\xe5\xf2\xf0\xee\xe2\xe0");  // trimmed, Windows-1251
    EXPECT_TRUE(user.flags & TALVEK_USER_ACTIVE);
    EXPECT_EQ(user.number, 3);
    EXPECT_TRUE(read.settings.depts == original.settings.depts);
    EXPECT_TRUE(read.settings.userConfig == original.settings.userConfig);
}

TEST(BackupFile, RefusalsNameTheField) {
    const QByteArray json = anyBackup().toJson();
    struct Case {
        const char *what;
        std::function<void(QJsonObject &)> change;
        const char *field;
    };
    // Each case changes one field in a fresh copy of settings; the error message must contain that
    // field's dotted path.
    const std::vector<Case> cases = {
        {"auto-start cashier that does not exist", [](QJsonObject &s) {
             QJsonObject c = s.value(QStringLiteral("cashiers")).toObject();
             c.insert(QStringLiteral("autoStart"), 200);
             s.insert(QStringLiteral("cashiers"), c);
         }, "settings.cashiers.autoStart"},
        {"unknown field", [](QJsonObject &s) {
             QJsonObject l = s.value(QStringLiteral("limits")).toObject();
             l.insert(QStringLiteral("colour"), 1);
             s.insert(QStringLiteral("limits"), l);
         }, "settings.limits.colour"},
        {"amount with five decimals", [](QJsonObject &s) {
             QJsonObject l = s.value(QStringLiteral("limits")).toObject();
             // Five decimals are one more than this amount accepts, so the value is refused and
             // not rounded.
             l.insert(QStringLiteral("maxQuant"), QStringLiteral("1.00001"));
             s.insert(QStringLiteral("limits"), l);
         }, "settings.limits.maxQuant"},
        {"a number where text belongs", [](QJsonObject &s) {
             QJsonObject t = s.value(QStringLiteral("texts")).toObject();
             t.insert(QStringLiteral("inn"), 7723);
             s.insert(QStringLiteral("texts"), t);
         }, "settings.texts.inn"},
    };
    for (const Case &c : cases) {
        QJsonObject settings = settingsOf(json);
        c.change(settings);
        try {
            Backup::fromJson(withSettings(json, settings));
            // Reaching this line means fromJson returned normally, which counts as a failure.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const AppError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.field))) << c.what << ": " << e.message().toStdString();
        }
    }
}

TEST(BackupFile, AmountsAreExactDecimalText) {
    struct Case {
        quint64 count;
        int places;
        const char *text;
    };
    // Each case is checked both ways: count and places give the text, and the text parses back to
    // the count. The last case is 2^64−1 with four places, so the full unsigned 64-bit range
    // round-trips.
    for (const Case &c : std::vector<Case>{{15005000, 4, "1500.5000"}, {0, 4, "0.0000"}, {1, 4, "0.0001"},
                                           {1800, 2, "18.00"}, {99999999999999999ull, 4, "9999999999999.9999"},
                                           {18446744073709551615ull, 4, "1844674407370955.1615"}}) {
        EXPECT_EQ(scaledText(c.count, c.places), QLatin1String(c.text));
        EXPECT_EQ(parseScaled(QLatin1String(c.text), c.places), c.count);
    }
    // Missing decimals are padded with zeros: "12.5" with 2 places is 1250, and "12" with 4 places
    // is 120000.
    EXPECT_EQ(parseScaled(QStringLiteral("12.5"), 2), 1250u);
    EXPECT_EQ(parseScaled(QStringLiteral("12"), 4), 120000u);
    // Refused inputs: empty text, a missing integer or fraction part, too many decimals, a sign,
    // an exponent, a comma, a leading space, and a value one hundredth above 2^64−1.
    for (const char *bad : {"", ".5", "1.", "1.234", "-1", "1e3", "1,5", " 1", "184467440737095516.16"})
        EXPECT_FALSE(parseScaled(QLatin1String(bad), 2)) << bad;
}

TEST(BackupFile, OnlyChangedValuesMeetTheEditorsRanges) {
    Backup original = anyBackup();
    original.settings.depts[15] = 0;  // department 1's digits: 0, which no editor offers
    const QByteArray json = original.toJson();
    QJsonObject settings = settingsOf(json);
    QJsonArray depts = settings.value(QStringLiteral("departments")).toArray();
    QJsonObject first = depts.at(0).toObject();
    first.insert(QStringLiteral("name"), QStringLiteral("Хлеб"));
    depts.replace(0, first);
    settings.insert(QStringLiteral("departments"), depts);
    // Only the name changed, so the digits value of 0 is carried through without a range check.
    const Backup renamed = Backup::fromJson(withSettings(json, settings));
    _TalvekDept dept{};
    qv_talvek_unpack_dept(&dept, renamed.settings.depts.data());
    EXPECT_EQ(dept.digits, 0);
    EXPECT_STREQ(dept.name, "\xd5\xeb\xe5\xe1");

    // Digits now becomes a changed value, so setting it to 2 must make fromJson throw AppError.
    first.insert(QStringLiteral("digits"), 2);
    depts.replace(0, first);
    settings.insert(QStringLiteral("departments"), depts);
    EXPECT_THROW(Backup::fromJson(withSettings(json, settings)), AppError);
}
