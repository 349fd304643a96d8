/*
 * Trims blanks from wide and byte texts alike, using the same threshold of 32 in both. joinLines
 * relies on both trims to drop trailing blank lines and blanks.
 */
#include "Utextlines.h"

namespace {

// The cast makes bytes 128 to 255 count as non-blank; as a signed char they would be negative and
// pass the test.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

QString trimBlanks(const QString &text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QByteArray trimBlanks(const QByteArray &text) {
    qsizetype first = 0;
    while (first < text.size() && isBlank(text.at(first)))
        ++first;
    return trimRightBlanks(text.mid(first));
}

QByteArray trimRightBlanks(const QByteArray &text) {
    qsizetype last = text.size();
    while (last > 0 && isBlank(text.at(last - 1)))
        --last;
    return text.left(last);
}

TextLines splitLines(const QByteArray &text) {
    TextLines lines;
    QByteArray rest = text;
    // Each of the three slots takes the text up to the next LF, and once the text runs out the
    // later slots stay empty. Example: "a\nb" gives {"a", "b", ""}.
    for (QByteArray &line : lines) {
        const qsizetype lf = rest.indexOf('\n');
        if (lf < 0) {
            line = rest;
            rest.clear();
        } else {
            line = rest.left(lf);
            rest = rest.mid(lf + 1);
        }
    }
    return lines;
}

QByteArray joinLines(const TextLines &lines) {
    // last stays -1 when every line is blank, so the loop below adds nothing. Example: {"", "y ",
    // " "} joins to "\ny".
    int last = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (!trimBlanks(lines[i]).isEmpty())
            last = i;
    QByteArray text;
    for (int i = 0; i <= last; ++i) {
        if (i > 0)
            text += '\n';
        text += trimRightBlanks(lines[i]);
    }
    return text;
}

QByteArray zeroTerminated(const char *bytes, int maxLen) {
    int len = 0;
    while (len < maxLen && bytes[len] != '\0')
        ++len;
    return QByteArray(bytes, len);
}
