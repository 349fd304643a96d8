// The window's side of the session pattern: runs the steps in a session of
// their own and shows a failure in a message box (the code as a signed
// decimal), after the session has been closed.
#pragma once

#include <QString>
#include <functional>

#include "Usessionrunner.h"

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
bool runSessionWith(QWidget *parent, const QString &connectFormat, const SessionSteps &steps);
