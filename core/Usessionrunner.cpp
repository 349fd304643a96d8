/*
 * Opens a session and stops on a connection error; otherwise it runs the steps and keeps their
 * result and message format for the caller.
 */
#include "Usessionrunner.h"

#include <memory>

QString withCode(const QString &format, int32_t code) {
    QString text = format;
    // Replaces every "%d": "code %d" with -5 gives "code -5".
    return text.replace(QStringLiteral("%d"), QString::number(code));
}

QString SessionOutcome::message(const QString &connectFormat) const {
    if (connectError != 0)
        return withCode(connectFormat, connectError);
    if (result != 0)
        return withCode(failFormat, result);
    return QString();
}

SessionOutcome runDeviceSession(const QByteArray &address, uint16_t port, const SessionSteps &steps) {
    SessionOutcome outcome;
    // The deleter closes the session on each return and on a throw from steps.
    std::unique_ptr<Device, void (*)(QV_TALVEK)> session(qv_talvek_open(address.constData(), port),
                                                         qv_talvek_close);
    outcome.connectError = qv_talvek_getlasterror(session.get());
    if (outcome.connectError != 0)
        return outcome;
    outcome.result = steps(session.get(), outcome.failFormat);
    return outcome;
}
