// Every exchange with the register follows one pattern: open a session with
// the current address and port, check the connection, run the steps, close.
// The session is closed on every path, also when a step throws. Nothing
// here shows anything: the caller reports the outcome.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "qvtalvek.h"

struct SessionOutcome {
    int32_t connectError = 0;  // Windows Sockets error of the connection; 0 = connected
    int32_t result = 0;        // the steps' library result
    QString failFormat;        // the message for a non-zero result, "%d" for the code

    bool ok() const { return connectError == 0 && result == 0; }
    // The message for a failed outcome: the connection error through
    // `connectFormat`, else the result through failFormat; empty when ok.
    QString message(const QString &connectFormat = QStringLiteral("Ошибка подключения %d")) const;
};

// `steps` returns 0 or a library result and sets failFormat before it returns
// a non-zero one.
using SessionSteps = std::function<int32_t(QV_TALVEK, QString &failFormat)>;

// Runs `steps` in a session of its own on the calling thread; they are not
// run when the connection fails.
SessionOutcome runDeviceSession(const QByteArray &address, uint16_t port, const SessionSteps &steps);

// Formats a message with the library's code as a signed decimal ("%d").
QString withCode(const QString &format, int32_t code);
