// show, backup and restore: the settings decoded by the editors' rules, and
// a backup file that brings a register back exactly.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace {

class Settings : public ::testing::Test, public CliFixture {
protected:
    // Backs up emu into file inside the fixture folder. Callers check exitCode themselves.
    CliRun backup(talvek_emu::Emulator &emu, const QString &file) {
        return run(regArgs(emu) + QStringList{QStringLiteral("backup"), QStringLiteral("-o"), file});
    }
    // The file without what differs between two backups of the same set-up.
    static QJsonObject comparable(const QByteArray &json) {
        // "created" and "source" can differ between two backups of the same set-up; source carries
        // the port, as the round-trip test reads it. Removing both leaves only what came from the
        // register.
        QJsonObject root = QJsonDocument::fromJson(json).object();
        root.remove(QStringLiteral("created"));
        root.remove(QStringLiteral("source"));
        return root;
    }
    // Parses a backup, lets change modify its settings object, and returns the whole root.
    // QJsonObject::value returns a copy, so the insert is what actually stores the change.
    static QJsonObject edit(const QByteArray &json, const std::function<void(QJsonObject &settings)> &change) {
        QJsonObject root = QJsonDocument::fromJson(json).object();
        QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
        change(settings);
        root.insert(QStringLiteral("settings"), settings);
        return root;
    }
};

// Replaces element i of the array at settings[key] with `change` applied to it.
void editElement(QJsonObject &settings, const QString &key, int i,
                 const std::function<void(QJsonObject &)> &change) {
    // Same copy, modify, replace pattern as edit, one level down: the array and the element are
    // copies until replace and insert put them back.
    QJsonArray list = settings.value(key).toArray();
    QJsonObject item = list.at(i).toObject();
    change(item);
    list.replace(i, item);
    settings.insert(key, list);
}

}  // namespace

TEST_F(Settings, ShowPrintsEveryKindAsTheEditorsShowIt) {
    talvek_emu::Emulator &emu = addEmulator();
    struct Case {
        const char *kind;
        std::vector<const char *> shown;
    };
    // For each kind, fragments of the text the editors show. The spaces inside the depts lines are
    // part of the expected column layout.
    const std::vector<Case> cases = {
        {"cashiers", {"Иванова А.П.", "AS", "Автостарт: 2"}},
        {"depts", {"Молочные    2 НДС 10%  5", "Пакеты      4 Без НДС  3"}},
        {"taxes", {"НДС 18%", "18", "Включенный"}},
        {"limits", {"Количество отделов: 16", "Отдел по умолчанию: 1 Хлеб", "Максимальная цена: 99999.9900",
                    "Редакт.цены БД: да"}},
        {"texts", {"ИНН предприятия: 772312345678", "Заголовок чека:\n  Добро пожаловать!"}},
        {"network", {"IP адрес: 192.168.0.115", "Маска подсети: 255.255.255.0"}},
    };
    for (const Case &c : cases) {
        const CliRun shown = run(regArgs(emu) + QStringList{QStringLiteral("show"), QLatin1String(c.kind)});
        ASSERT_EQ(shown.exitCode, 0) << c.kind << shown.err.toStdString();
        const QString text = QString::fromUtf8(shown.out);
        for (const char *part : c.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << c.kind << ": " << part << "\n" << text.toStdString();

        // The same kind with --json must produce JSON that parses, checked separately from the
        // text output.
        const CliRun json = run(regArgs(emu) + QStringList{QStringLiteral("show"), QLatin1String(c.kind), QStringLiteral("--json")});
        ASSERT_EQ(json.exitCode, 0);
        QJsonParseError error;
        QJsonDocument::fromJson(json.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << c.kind;
    }
    const QJsonArray taxes = QJsonDocument::fromJson(
        run(regArgs(emu) + QStringList{QStringLiteral("show"), QStringLiteral("taxes"), QStringLiteral("--json")}).out).array();
    // The sample register has 5 taxes. The rate comes back as a string with two decimals, not as a
    // number.
    ASSERT_EQ(taxes.size(), 5);
    EXPECT_EQ(taxes.at(0).toObject().value(QStringLiteral("rate")).toString(), QStringLiteral("18.00"));
    EXPECT_TRUE(taxes.at(0).toObject().value(QStringLiteral("inclusive")).toBool());
}

TEST_F(Settings, BackupRestoredOntoAnErasedRegisterBacksUpTheSame) {
    talvek_emu::Emulator &source = addEmulator();
    // Bytes no editor shows must survive too: an attr byte, the second
    // cashier block, the header after its end, the reserved limits bytes.
    std::vector<uint8_t> settings = settingsArea(source);
    // s is the 256-byte block size. Each offset below is block × s + byte within the settings
    // area.
    const size_t s = 256;
    settings[4 * s + 0] = 0x5A;                // department 1's attr
    settings[3 * s + 7] = 0x42;                // second cashier block
    settings[7 * s + 200] = 0x77;              // header block past its text
    settings[0 * s + 53] = 0x99;               // limits' reserved bytes
    // Writes the altered settings back, so the backup is taken from them.
    source.writeBlocks(source.layout().settingsStart, settings);

    ASSERT_EQ(backup(source, QStringLiteral("a.json")).exitCode, 0);
    // A second, erased register to restore onto, so every byte it ends up with comes from the
    // backup.
    talvek_emu::Emulator &erased = addEmulator(false);
    const CliRun restore = run(regArgs(erased) + QStringList{QStringLiteral("restore"), QStringLiteral("a.json")});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    // Without --settings, restore sends both the settings and the 51 goods, and reports both.
    EXPECT_TRUE(restore.err.contains(QStringLiteral("Выгрузка завершена; Выгрузка данных завершена (товаров: 51)")))
        << restore.err.toStdString();
    ASSERT_EQ(backup(erased, QStringLiteral("b.json")).exitCode, 0);

    const QByteArray a = readFile(QStringLiteral("a.json"));
    const QByteArray b = readFile(QStringLiteral("b.json"));
    // After removing created and source, a backup of the restored register equals the original
    // one.
    EXPECT_EQ(comparable(a), comparable(b));
    EXPECT_EQ(goodsArea(erased), goodsArea(source));
    const std::vector<uint8_t> restored = settingsArea(erased);
    // The bytes no editor shows came through the backup unchanged.
    EXPECT_EQ(restored[4 * s + 0], 0x5A);
    EXPECT_EQ(restored[3 * s + 7], 0x42);
    EXPECT_EQ(restored[7 * s + 200], 0x77);
    EXPECT_EQ(restored[0 * s + 53], 0x99);
    // Where it came from.
    const QJsonObject origin = QJsonDocument::fromJson(a).object();
    // source.port records which register the backup came from. Version 1 is accepted here, while 2
    // is refused in the damaged-backup test.
    EXPECT_EQ(origin.value(QStringLiteral("source")).toObject().value(QStringLiteral("port")).toInt(), source.port());
    EXPECT_EQ(origin.value(QStringLiteral("version")).toInt(), 1);
}

TEST_F(Settings, DamagedBackupIsRefusedWithItsReasonAndNothingIsSent) {
    talvek_emu::Emulator &source = addEmulator();
    ASSERT_EQ(backup(source, QStringLiteral("a.json")).exitCode, 0);
    const QByteArray good = readFile(QStringLiteral("a.json"));
    // Builds a damaged file by applying change to the settings section of the good backup.
    const auto withSettings = [&](const std::function<void(QJsonObject &)> &change) {
        return QJsonDocument(edit(good, change)).toJson();
    };
    QJsonObject otherVersion = QJsonDocument::fromJson(good).object();
    otherVersion.insert(QStringLiteral("version"), 2);
    QJsonObject shortRaw = QJsonDocument::fromJson(good).object();
    QJsonObject raw = shortRaw.value(QStringLiteral("raw")).toObject();
    // Replaces the raw network record with a short hex string. Restore refuses it and names
    // raw.network.
    raw.insert(QStringLiteral("network"), QStringLiteral("c0a80073"));
    shortRaw.insert(QStringLiteral("raw"), raw);

    struct Damage {
        const char *what;
        QByteArray file;
        const char *reason;
    };
    // Each entry holds a description, the file's bytes and a fragment the error must contain.
    // Every one must be refused with exit code 2.
    const std::vector<Damage> damages = {
        {"cut short", good.left(good.size() / 2), "поврежден"},
        {"not a backup", "{\"format\": \"something\"}", "format"},
        {"another version", QJsonDocument(otherVersion).toJson(), "версия 2 не поддерживается"},
        {"raw record of the wrong size", QJsonDocument(shortRaw).toJson(), "raw.network"},
        {"tax rate of 150 %", withSettings([](QJsonObject &s) {
             // Tax 1's rate becomes 150.00, above any valid percentage.
             editElement(s, QStringLiteral("taxes"), 0, [](QJsonObject &t) { t.insert(QStringLiteral("rate"), QStringLiteral("150.00")); });
         }), "Значение ставки некорректное"},
        {"department digits 9", withSettings([](QJsonObject &s) {
             // Departments index 2 is the third department. The error names it by its path,
             // departments[2].digits.
             editElement(s, QStringLiteral("departments"), 2, [](QJsonObject &d) { d.insert(QStringLiteral("digits"), 9); });
         }), "departments[2].digits"},
        {"department name too long", withSettings([](QJsonObject &s) {
             // The new name is longer than the 12 characters a department name may have.
             editElement(s, QStringLiteral("departments"), 0, [](QJsonObject &d) { d.insert(QStringLiteral("name"), QStringLiteral("Очень длинное имя")); });
         }), "длиннее 12"},
        {"empty tax name", withSettings([](QJsonObject &s) {
             // A name made only of spaces counts as empty.
             editElement(s, QStringLiteral("taxes"), 1, [](QJsonObject &t) { t.insert(QStringLiteral("name"), QStringLiteral("  ")); });
         }), "Имя не может быть пустым"},
        {"zero maximum price", withSettings([](QJsonObject &s) {
             QJsonObject l = s.value(QStringLiteral("limits")).toObject();
             l.insert(QStringLiteral("maxPrice"), QStringLiteral("0"));
             s.insert(QStringLiteral("limits"), l);
         }), "Некорректное значением Макс.цены"},
        {"broken address", withSettings([](QJsonObject &s) {
             QJsonObject n = s.value(QStringLiteral("network")).toObject();
             n.insert(QStringLiteral("gate"), QStringLiteral("255.255.255.255"));
             s.insert(QStringLiteral("network"), n);
         }), "Некорректное значение шлюза"},
        {"missing section", withSettings([](QJsonObject &s) { s.remove(QStringLiteral("texts")); }), "settings.texts"},
        {"four header lines", withSettings([](QJsonObject &s) {
             QJsonObject t = s.value(QStringLiteral("texts")).toObject();
             t.insert(QStringLiteral("header"), QStringLiteral("a\nb\nc\nd"));
             s.insert(QStringLiteral("texts"), t);
         }), "больше трех строк"},
        {"cashier number changed", withSettings([](QJsonObject &s) {
             QJsonObject c = s.value(QStringLiteral("cashiers")).toObject();
             // The cashier number cannot be changed through a backup, so any new value is refused.
             editElement(c, QStringLiteral("list"), 0, [](QJsonObject &u) { u.insert(QStringLiteral("number"), 9); });
             s.insert(QStringLiteral("cashiers"), c);
         }), "number: поле не меняется"},
    };
    // target holds the sample settings and must receive nothing from any of the damaged files.
    talvek_emu::Emulator &target = addEmulator();
    for (const Damage &d : damages) {
        writeFile(QStringLiteral("bad.json"), d.file);
        const CliRun restore = run(regArgs(target) + QStringList{QStringLiteral("restore"), QStringLiteral("bad.json")});
        EXPECT_EQ(restore.exitCode, 2) << d.what;
        EXPECT_TRUE(restore.err.contains(QString::fromUtf8(d.reason))) << d.what << ": " << restore.err.toStdString();
    }
    // Every damaged file is rejected before connecting: there was no connection and no request at
    // all.
    EXPECT_EQ(target.connectionsAccepted(), 0);
    EXPECT_TRUE(target.requests().empty());
}

TEST_F(Settings, EditedRecordsArePackedByTheEditorsRulesAndTheRestStaysAsRead) {
    talvek_emu::Emulator &emu = addEmulator();
    ASSERT_EQ(backup(emu, QStringLiteral("a.json")).exitCode, 0);
    const std::vector<uint8_t> before = settingsArea(emu);
    const QJsonObject edited = edit(readFile(QStringLiteral("a.json")), [](QJsonObject &s) {
        // Departments index 1 is department 2. The spaces around the name check that it is trimmed
        // when applied.
        editElement(s, QStringLiteral("departments"), 1, [](QJsonObject &d) {
            d.insert(QStringLiteral("name"), QStringLiteral("  Сыры  "));
            d.insert(QStringLiteral("tax"), 5);
        });
        // Taxes index 4 is tax 5. The rate "12.5" must come back as "12.50".
        editElement(s, QStringLiteral("taxes"), 4, [](QJsonObject &t) { t.insert(QStringLiteral("rate"), QStringLiteral("12.5")); });
    });
    writeFile(QStringLiteral("edited.json"), QJsonDocument(edited).toJson());
    const CliRun restore = run(regArgs(emu) + QStringList{QStringLiteral("restore"), QStringLiteral("edited.json"), QStringLiteral("--settings")});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    const std::vector<uint8_t> sent = commands(emu);
    // --settings sends no 0xC4 erase, so the goods area is left untouched.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0xC4), 0) << "--settings leaves the goods alone";

    const QJsonObject dept = QJsonDocument::fromJson(
        run(regArgs(emu) + QStringList{QStringLiteral("show"), QStringLiteral("depts"), QStringLiteral("--json")}).out)
        .array().at(1).toObject();
    EXPECT_EQ(dept.value(QStringLiteral("name")).toString(), QStringLiteral("Сыры"));  // trimmed as on apply
    EXPECT_EQ(dept.value(QStringLiteral("tax")).toInt(), 5);
    const QJsonObject tax = QJsonDocument::fromJson(
        run(regArgs(emu) + QStringList{QStringLiteral("show"), QStringLiteral("taxes"), QStringLiteral("--json")}).out)
        .array().at(4).toObject();
    EXPECT_EQ(tax.value(QStringLiteral("rate")).toString(), QStringLiteral("12.50"));
    // Only department 2's 16 bytes and tax 5's 24 bytes changed.
    const std::vector<uint8_t> after = settingsArea(emu);
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            ++changed;
            // Department records are 16 bytes long and start in block 4. Department 2 therefore
            // spans 4×256+16 = 1040 up to 1055.
            const bool inDept2 = i >= 4 * 256 + 16 && i < 4 * 256 + 32;
            // Tax records are 24 bytes long in block 6. Tax 5 starts at 96 = 4×24, so it spans
            // 1632 up to 1655.
            const bool inTax5 = i >= 6 * 256 + 96 && i < 6 * 256 + 120;
            EXPECT_TRUE(inDept2 || inTax5) << "byte " << i;
        }
    // At least one byte changed, so the restore actually wrote the edits.
    EXPECT_GT(changed, 0u);
}
