/*
 * Reads and edits an INI file as a list of raw byte lines, each keeping its own line ending.
 * Section and key names match without regard to letter case, and texts are decoded and encoded
 * through the code page helpers. find locates a section's header, the first matching key inside it
 * and where the section ends. Writes either replace a key's line in place or insert new lines, and
 * save writes everything through QSaveFile. save throws when the file existed but could not be
 * read, so a failed read never overwrites the file.
 */
#include "Uinifile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "Ucodepage.h"
#include "Uerror.h"
#include "Unumbers.h"

namespace {

QByteArray content(const QByteArray &line) {
    QByteArray c = line;
    // Any number of trailing CR and LF bytes are dropped.
    while (c.endsWith('\n') || c.endsWith('\r'))
        c.chop(1);
    return c;
}

QByteArray lineEnding(const QByteArray &line) { return line.mid(content(line).size()); }

// The name of a "[name]" line, or nullopt for any other line.
std::optional<QString> sectionName(const QByteArray &line) {
    const QByteArray c = content(line).trimmed();
    if (!c.startsWith('['))
        return std::nullopt;
    // A header without ']' takes the rest of the line. For example, "  [ Net ] " gives "Net", and
    // "[Main" gives "Main".
    int close = c.indexOf(']');
    if (close < 0)
        close = c.size();
    return fromAnsi(c.mid(1, close - 1)).trimmed();
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

std::optional<int> profileInteger(const QString &text) {
    QString t = text.trimmed();
    // A 0x prefix is turned into the $ form. For example, "0x1F" becomes "$1F", which is 31.
    if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X'))
        t = QStringLiteral("$") + t.mid(2);
    if (t.startsWith(u'$')) {
        const QString hex = t.mid(1);
        if (hex.isEmpty() || hex.size() > 8)
            return std::nullopt;
        bool ok = false;
        const uint v = hex.toUInt(&ok, 16);
        // toUInt accepts a sign, so a sign after '$' is refused here explicitly.
        if (!ok || hex.startsWith(u'+') || hex.startsWith(u'-'))
            return std::nullopt;
        // For example, "$FFFFFFFF" gives -1.
        return static_cast<int>(v);  // eight hex digits wrap to negative numbers
    }
    const std::optional<qint32> v = parseInt32(t);
    if (!v)
        return std::nullopt;
    return *v;
}

IniFile::IniFile(const QString &path) : m_path(path) {
    QFile f(path);
    // A missing file leaves an empty list that can still be written. Only a failed open marks the
    // file as unreadable.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return;
    }
    const QByteArray all = f.readAll();
    int start = 0;
    while (start < all.size()) {
        int end = all.indexOf('\n', start);
        // Each line keeps its '\n', and the last line may have no ending at all.
        end = end < 0 ? all.size() : end + 1;
        m_lines.append(all.mid(start, end - start));
        start = end;
    }
}

IniFile::Found IniFile::find(const QString &section, const QString &key) const {
    Found found;
    for (int i = 0; i < m_lines.size(); ++i) {
        const std::optional<QString> name = sectionName(m_lines[i]);
        // Only the first section with a matching name is searched, and later headers with the same
        // name are ignored.
        if (found.sectionLine < 0) {
            if (name && sameName(*name, section))
                found.sectionLine = i;
            continue;
        }
        if (name) {
            found.sectionEnd = i;
            return found;
        }
        // The first matching key wins, but the scan goes on to find where the section ends.
        if (found.keyLine >= 0)
            continue;
        const QByteArray c = content(m_lines[i]);
        const int eq = c.indexOf('=');
        if (eq >= 0 && sameName(fromAnsi(c.left(eq)).trimmed(), key))
            found.keyLine = i;
    }
    if (found.sectionLine >= 0)
        found.sectionEnd = m_lines.size();
    return found;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const {
    const Found found = find(section, key);
    if (found.keyLine < 0)
        return std::nullopt;
    const QByteArray c = content(m_lines[found.keyLine]);
    QString v = fromAnsi(c.mid(c.indexOf('=') + 1)).trimmed();
    // Matching outer quotes are removed. For example, 'abc' gives abc.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    // Values are cut to MaxValueLength characters.
    return v.left(MaxValueLength);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const {
    return value(section, key).value_or(fallback);
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const {
    const std::optional<QString> text = value(section, key);
    if (!text)
        return fallback;
    // A value that cannot be parsed gives the fallback, just as a missing value does.
    return profileInteger(*text).value_or(fallback);
}

// A new line takes the ending of the first line that has one, or CRLF if no line does.
QByteArray IniFile::newline() const {
    for (const QByteArray &line : m_lines)
        if (line.endsWith('\n'))
            return lineEnding(line);
    return QByteArrayLiteral("\r\n");
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    const QByteArray nl = newline();
    const QByteArray entry = toAnsi(key) + '=' + toAnsi(value);
    const Found found = find(section, key);
    if (found.keyLine >= 0) {
        const QByteArray ending = lineEnding(m_lines[found.keyLine]);
        // A key on a last line without an ending gets the file's newline.
        m_lines[found.keyLine] = entry + (ending.isEmpty() ? nl : ending);
        return;
    }
    // After the section's last non-blank line, so blank separators stay below;
    // a missing section goes to the end.
    int at = m_lines.size();
    if (found.sectionLine >= 0) {
        at = found.sectionEnd;
        // For example, with lines "[A]", "x=1", "" and "[B]", the new key goes in at index 2,
        // above the blank line.
        while (at - 1 > found.sectionLine && content(m_lines[at - 1]).trimmed().isEmpty())
            --at;
    }
    // The line before gets an ending if it had none.
    if (at > 0 && !m_lines[at - 1].endsWith('\n'))
        m_lines[at - 1].append(nl);
    if (found.sectionLine < 0)
        m_lines.insert(at++, '[' + toAnsi(section) + ']' + nl);
    m_lines.insert(at, entry + nl);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::save() const {
    QSaveFile f(m_path);
    // When QSaveFile cannot write through a temporary file, it writes the target directly instead
    // of failing.
    f.setDirectWriteFallback(true);
    bool ok = !m_unreadable && f.open(QIODevice::WriteOnly);
    const QByteArray all = bytes();
    ok = ok && f.write(all) == all.size();
    ok = ok && f.commit();
    // Any failure in opening, writing or committing gives the same error, naming the file's path.
    if (!ok)
        throw AppError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_path)));
}
