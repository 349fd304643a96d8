// config.ini as the utility reads and rewrites it: the file is any bytes,
// then the program writes one key (the address or the port, as the settings
// dialog does; or another key of another section). Properties:
// - the key written reads back as written (for a value that can be read
//   back at all: no blanks around it, no quotes around it, no line break);
// - every other key of every section reads as before;
// - every other line of the file is unchanged: one line replaced, or one or
//   two lines inserted, and at most the line before them given the line
//   ending it lacked;
// - what is saved to disk reads back the same;
// - a port text that reads as an integer, written as the program writes
//   integers, reads as the same integer.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzCheck.h"
#include "Input.h"
#include "QtFuzzSupport.h"
#include "Ucodepage.h"
#include "Uinifile.h"

namespace {

const char *const SECTIONS[] = {"device", "DEVICE", "other"};
const char *const KEYS[] = {"address", "port", "Address"};

QList<QByteArray> linesOf(const QByteArray &all) {
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        end = end < 0 ? all.size() : end + 1;
        lines.append(all.mid(start, end - start));
        start = end;
    }
    return lines;
}

QByteArray content(QByteArray line) {
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return line;
}

// The section and key names of the file's key lines, loosely (the reader
// decides what they are), and the names the program writes. At most 32
// pairs: every lookup reads the whole file.
QList<QPair<QString, QString>> namesIn(const QList<QByteArray> &lines) {
    QList<QPair<QString, QString>> names;
    const auto add = [&names](const QString &s, const QString &k) {
        if (names.size() < 32 && !names.contains({s, k})) names.append({s, k});
    };
    for (const char *s : SECTIONS)
        for (const char *k : KEYS) add(QString::fromLatin1(s), QString::fromLatin1(k));
    QString section;
    for (const QByteArray &line : lines) {
        const QByteArray c = content(line).trimmed();
        if (c.startsWith('[')) {
            const qsizetype close = c.indexOf(']');
            section = fromAnsi(c.mid(1, close < 0 ? -1 : close - 1)).trimmed();
        } else if (c.contains('=')) {
            add(section, fromAnsi(c.left(c.indexOf('='))).trimmed());
        }
    }
    return names;
}

QList<std::optional<QString>> valuesOf(const IniFile &ini, const QList<QPair<QString, QString>> &names) {
    QList<std::optional<QString>> values;
    for (const auto &name : names) values.append(ini.value(name.first, name.second));
    return values;
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool readsBack(const QString &value) {
    if (value != value.trimmed() || value.contains(u'\n') || value.size() > IniFile::MaxValueLength)
        return false;
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    return !quoted;
}

// The new lines are the old ones with one replaced, or one or two inserted
// (the line before them may have gained the line ending it lacked).
void checkOtherLines(const QList<QByteArray> &before, const QList<QByteArray> &after) {
    qsizetype at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
    const qsizetype added = after.size() - before.size();
    FUZZ_CHECK(added >= 0 && added <= 2);
    if (added == 0) {
        for (qsizetype i = at + 1; i < before.size(); ++i) FUZZ_CHECK(before[i] == after[i]);
        return;
    }
    // The file's last line, unterminated, either gained its ending (the new
    // lines follow it) or comes after the new lines as it was.
    if (at < before.size() && !before[at].endsWith('\n') && after[at].startsWith(before[at]) &&
        after[at].endsWith('\n') && content(after[at]) == content(before[at]))
        ++at;
    for (qsizetype i = at; i < before.size(); ++i) FUZZ_CHECK(before[i] == after[i + added]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Saving syncs the file to disk; in memory that costs nothing.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/talvek-fuzz-ini-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/talvek-fuzz-ini-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.ini"));

    Input in(data, size);
    const QString section = QString::fromLatin1(SECTIONS[in.range(0, std::size(SECTIONS) - 1)]);
    const QString key = QString::fromLatin1(KEYS[in.range(0, std::size(KEYS) - 1)]);
    const bool integer = in.flag();
    const int number = int(in.u32());
    QByteArray valueBytes = toByteArray(in.sized(40));
    valueBytes.replace('\0', ' ');
    valueBytes.replace('\n', ' ');
    const QString value = integer ? QString::number(number) : fromAnsi(valueBytes);
    const QByteArray file = toByteArray(in.rest());
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(file) == file.size());
    }

    IniFile ini(path);
    FUZZ_CHECK(ini.bytes() == file);
    const QList<QByteArray> before = linesOf(file);
    const QList<QPair<QString, QString>> names = namesIn(before);
    const QList<std::optional<QString>> old = valuesOf(ini, names);

    if (const std::optional<int> port = profileInteger(value))
        FUZZ_CHECK(profileInteger(QString::number(*port)) == port);

    if (integer) ini.writeInteger(section, key, number);
    else ini.writeString(section, key, value);

    if (integer) FUZZ_CHECK(ini.readInteger(section, key, ~number) == number);
    else if (readsBack(value)) FUZZ_CHECK(ini.value(section, key) == value);
    const QList<std::optional<QString>> now = valuesOf(ini, names);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!(sameName(names[i].first, section.trimmed()) && sameName(names[i].second, key)))
            FUZZ_CHECK(now[i] == old[i]);
    checkOtherLines(before, linesOf(ini.bytes()));

    ini.save();
    FUZZ_CHECK(valuesOf(IniFile(path), names) == now);
    return 0;
}
