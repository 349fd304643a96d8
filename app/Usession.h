// Every settings exchange follows one pattern: open a session with the
// current address and port, check the connection, run the steps, close.
// The session is closed on every path, also when a step throws.
#pragma once

#include <QString>
#include <functional>

#include "qvtalvek.h"

class QWidget;

// Runs `steps` in a short session of its own. When the connection fails it
// shows "Ошибка подключения %d" and returns false without running them.
// `steps` returns 0 or a library result; a non-zero one is shown through
// `failFormat` (for example "Ошибка загрузки данных %d") and gives false.
bool runSession(QWidget *parent, const QString &failFormat,
                const std::function<int32_t(QV_TALVEK)> &steps);

// For exchanges whose failures carry different messages: `steps` sets
// `failFormat` before it returns a non-zero result. A failed connection is
// shown through `connectFormat` (usually "Ошибка подключения %d").
bool runSessionWith(QWidget *parent, const QString &connectFormat,
                    const std::function<int32_t(QV_TALVEK, QString &failFormat)> &steps);

// Formats a message with the library's code as a signed decimal ("%d").
QString withCode(const QString &format, int32_t code);
