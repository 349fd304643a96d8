#include "Usession.h"

#include <memory>

#include "Udialogs.h"
#include "Uparams.h"

QString withCode(const QString &format, int32_t code) {
    QString text = format;
    return text.replace(QStringLiteral("%d"), QString::number(code));
}

bool runSessionWith(QWidget *parent, const QString &connectFormat,
                    const std::function<int32_t(QV_TALVEK, QString &failFormat)> &steps) {
    const QByteArray address = Uparams::addressAnsi();
    std::unique_ptr<Device, void (*)(QV_TALVEK)> session(
        qv_talvek_open(address.constData(), Uparams::port16()), qv_talvek_close);
    const int32_t connectError = qv_talvek_getlasterror(session.get());
    if (connectError != 0) {
        session.reset();
        dialogs().message(parent, withCode(connectFormat, connectError));
        return false;
    }
    QString failFormat;
    const int32_t result = steps(session.get(), failFormat);
    session.reset();  // closed before any message box is shown
    if (result != 0) {
        dialogs().message(parent, withCode(failFormat, result));
        return false;
    }
    return true;
}

bool runSession(QWidget *parent, const QString &failFormat,
                const std::function<int32_t(QV_TALVEK)> &steps) {
    return runSessionWith(parent, QStringLiteral("Ошибка подключения %d"),
                          [&](QV_TALVEK session, QString &format) {
                              format = failFormat;
                              return steps(session);
                          });
}
