// A register's whole set-up and goods in one JSON file (docs/backup-format.md).
//
// Each settings record is kept twice: decoded by the editors' rules, for a
// person to read and change, and as the raw bytes its read function gave
// ("raw"), so that what the utility does not edit (attr bytes, "extra",
// the second cashier block, bytes after a text's end, reserved fields)
// survives. On reading, a decoded record that still equals the decoding
// of its raw bytes takes the raw bytes unchanged; a record a person
// changed is checked and packed by its editor's rules over the raw one.
// Goods are kept as rows and go back the way the window uploads them.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

#include "Ugoodsrows.h"
#include "Usettingsio.h"

struct BackupSource {
    QString host;
    int port = 0;
    QDateTime created;  // UTC
};

struct Backup {
    static constexpr const char *FormatName = "talvek-backup";
    static constexpr int Version = 1;

    BackupSource source;
    RegisterSettings settings;   // the bytes to write, edits already packed
    std::vector<GoodsRow> goods; // in the register's order

    // Indented JSON with sorted keys, texts as Unicode, amounts as decimal strings.
    QByteArray toJson() const;
    // Refuses a damaged file, another format or version, a missing or
    // mistyped field, raw bytes of the wrong size, or an edited value the
    // editor would refuse: throws AppError naming the field and the reason.
    static Backup fromJson(const QByteArray &bytes);
};

// The decoded sections, also what "show --json" prints.
namespace BackupSections {
QJsonObject cashiers(const RegisterSettings &s);   // {"autoStart", "list": [8 cashiers]}
QJsonArray departments(const RegisterSettings &s); // 16
QJsonArray taxes(const RegisterSettings &s);       // 5
QJsonObject limits(const RegisterSettings &s);
QJsonObject texts(const RegisterSettings &s);
QJsonObject network(const RegisterSettings &s);
QJsonArray goods(const std::vector<GoodsRow> &rows);
}  // namespace BackupSections

// Fixed-point counts as exact decimal text: 15005000 with 4 places is
// "1500.5000"; parsing refuses more places than the count keeps.
QString scaledText(quint64 count, int places);
std::optional<quint64> parseScaled(const QString &text, int places);
