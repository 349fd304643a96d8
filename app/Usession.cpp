/*
 * Opens a device session at the configured address and port for the given steps, and shows any
 * failure in a message box over the parent.
 */
#include "Usession.h"

#include "Udialogs.h"
#include "Uparams.h"

bool runSessionWith(QWidget *parent, const QString &connectFormat, const SessionSteps &steps) {
    // Address and port are read from Uparams on each call. A failed outcome is reported through
    // connectFormat or through the format the steps set.
    const SessionOutcome outcome = runDeviceSession(Uparams::addressAnsi(), Uparams::port16(), steps);
    if (!outcome.ok()) {
        dialogs().message(parent, outcome.message(connectFormat));
        return false;
    }
    return true;
}

bool runSession(QWidget *parent, const QString &failFormat,
                const std::function<int32_t(QV_TALVEK)> &steps) {
    return runSessionWith(parent, QStringLiteral("Ошибка подключения %d"),
                          [&](QV_TALVEK session, QString &format) {
                              // The format is set before the steps run, so any non-zero result
                              // they return is shown through failFormat.
                              format = failFormat;
                              return steps(session);
                          });
}
