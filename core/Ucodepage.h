// Conversion between the text the utility shows and the register's
// single-byte text, in the host's ANSI code page (Windows-1251).
#pragma once

#include <QByteArray>
#include <QString>

// Characters with no Windows-1251 form become '?'.
QByteArray toAnsi(const QString &text);
// Reads at most maxLen bytes, stopping at the first zero byte.
QString fromAnsi(const char *bytes, int maxLen);
QString fromAnsi(const QByteArray &bytes);
