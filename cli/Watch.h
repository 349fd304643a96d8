// Runs one register's exchange off the calling thread and watches it: an
// exchange that stays without a reply for the time-out is interrupted, so
// the command line never hangs on a silent register.
#pragma once

#include <QString>
#include <functional>

#include "Fleet.h"
#include "Usessionrunner.h"
#include "qvutils.h"

class SessionTask;
class TransferWorker;

struct Watched {
    bool timedOut = false;
    double timeoutS = 0;
    // "Нет ответа ККМ 5 с: " in front of `message` when the watch gave up.
    QString explain(const QString &message) const;
};

// Steps get the task to beat after each reply and to see an interrupt.
using WatchedSteps = std::function<int32_t(QV_TALVEK session, QString &failFormat, SessionTask &task)>;

struct WatchedSession : Watched {
    SessionOutcome outcome;
    QString message() const { return explain(outcome.message()); }
};

WatchedSession runWatchedSession(const Target &target, double timeoutS, const WatchedSteps &steps);

struct WatchedTransfer : Watched {
    int32_t result = 0;
    uint32_t records = 0;
};

// Starts `worker` (a download or an upload) with the window's slice size
// on `queue`, reports each progress notice's record count, and waits for
// its completion notice.
WatchedTransfer runWatchedTransfer(TransferWorker &worker, const Target &target, QV_BUF queue,
                                   double timeoutS, const std::function<void(uint32_t)> &progress);
