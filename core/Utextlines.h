// Blank trimming and the three-line split and join of register texts,
// whose lines are separated by LF. Blanks are space and the control
// characters (codes 0 to 32), as the register's texts count them.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

using TextLines = std::array<QByteArray, 3>;

QString trimBlanks(const QString &text);
QByteArray trimBlanks(const QByteArray &text);
QByteArray trimRightBlanks(const QByteArray &text);

// The first three LF-separated lines; whatever follows the third is dropped.
// Nothing is trimmed (a CR before an LF stays at the end of its line).
TextLines splitLines(const QByteArray &text);

// Lines up to the last non-blank one, each without trailing blanks, joined
// by LF; an empty text when all are blank.
QByteArray joinLines(const TextLines &lines);

// The bytes up to the first zero byte, at most maxLen.
QByteArray zeroTerminated(const char *bytes, int maxLen);
