// A small profile (INI) file reader and writer with the Windows rules:
// section and key names ignore letter case, blanks around names and values
// are dropped, a value in matching quotes loses them, values are cut at
// 2047 characters. Writing changes only the keys written and keeps every
// other byte of the file as it was. The file is Windows-1251 text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class IniFile {
public:
    static constexpr int MaxValueLength = 2047;

    // Reads the file if it exists; a missing or unreadable file reads as empty.
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    // nullopt when the section or key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // Decimal, "$hex" or "0xhex"; anything else gives the fall-back.
    int readInteger(const QString &section, const QString &key, int fallback) const;

    // Changes the text in memory, adding the section and key when missing.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    // Writes the file; throws AppError("Unable to write to <path>") when it cannot.
    void save() const;

    // The file's text as it stands in memory.
    QByteArray bytes() const { return m_lines.join(); }

private:
    struct Found {
        int sectionLine = -1;   // index of the "[section]" line
        int sectionEnd = -1;    // one past the section's last line
        int keyLine = -1;       // index of the first "key=" line in it
    };
    Found find(const QString &section, const QString &key) const;
    QByteArray newline() const;

    QString m_path;
    bool m_unreadable = false;  // exists but could not be read: never overwrite it
    QList<QByteArray> m_lines;  // each with its own line ending
};

// The integer rules of the profile reader, on their own for reuse.
std::optional<int> profileInteger(const QString &text);
