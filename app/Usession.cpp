#include "Usession.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "Fwait.h"
#include "Udialogs.h"
#include "Uparams.h"
#include "Usessiontask.h"

namespace {

// How long an exchange may take before the wait window appears.
constexpr int QuietWaitMs = 500;

}  // namespace

SessionOutcome runSessionWaiting(QWidget *parent, const SessionSteps &steps) {
    SessionTask task(Uparams::addressAnsi(), Uparams::port16(), steps);
    QEventLoop loop;
    QPointer<TFmWait> wait;
    bool ended = false;  // seen on this thread only
    QObject relay;       // carries the end of the exchange to this thread
    task.start([&] {
        QMetaObject::invokeMethod(&relay, [&] {
            ended = true;
            loop.quit();
            if (wait)
                wait->finish();
        }, Qt::QueuedConnection);
    });
    // A moment first with the window drawing but taking no input, so a fast
    // exchange behaves as before and nothing can be clicked twice.
    QTimer::singleShot(QuietWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!ended) {
        TFmWait window(parent);
        wait = &window;
        QObject::connect(&window, &TFmWait::abortRequested, &window, [&task] { task.interrupt(); });
        window.exec();
        wait = nullptr;
    }
    task.wait(-1);
    task.rethrow();
    return task.outcome();
}

bool runSessionWith(QWidget *parent, const QString &connectFormat, const SessionSteps &steps) {
    const SessionOutcome outcome = runSessionWaiting(parent, steps);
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
                              format = failFormat;
                              return steps(session);
                          });
}
