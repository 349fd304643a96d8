/*
 * Starts one register's exchange on another thread and polls it every 50 ms until it ends. The
 * time-out counts from the last beat, not from the start, so long exchanges that keep replying go
 * on. There are two forms: a SessionTask running caller-given steps, and a TransferWorker whose
 * notices beat and report progress. Either way the interrupt is sent at most once, and the watch
 * still waits for the exchange to finish, so results are read only after the work has stopped.
 */
#include "Watch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Ucodepage.h"
#include "Ugoodsrecords.h"
#include "Usessiontask.h"
#include "Uworker.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int PollMs = 50;


std::chrono::nanoseconds span(double seconds) {
    // Fractional seconds become nanoseconds, for example 2.5 → 2,500,000,000 ns.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// Until `done` says so; `interrupt` once the silence since `lastBeat`
// outlasts the time-out. True when it had to interrupt.
bool watch(double timeoutS, const std::function<bool(int ms)> &done,
           const std::function<Clock::time_point()> &lastBeat, const std::function<void()> &interrupt) {
    bool interrupted = false;
    // Each `done(PollMs)` call blocks up to 50 ms. After an interrupt the loop keeps waiting for
    // the exchange to end instead of returning early.
    while (!done(PollMs)) {
        if (!interrupted && Clock::now() - lastBeat() > span(timeoutS)) {
            interrupt();
            interrupted = true;
        }
    }
    return interrupted;
}

}  // namespace

QString Watched::explain(const QString &message) const {
    if (!timedOut)
        return message;
    return QStringLiteral("Нет ответа ККМ %1 с: %2").arg(timeoutS).arg(message);
}

WatchedSession runWatchedSession(const Target &target, double timeoutS, const WatchedSteps &steps) {
    // The steps need the task itself, which does not exist while its constructor's lambda is being
    // built, so the lambda captures this pointer by reference.
    SessionTask *self = nullptr;
    SessionTask task(toAnsi(target.host), target.port,
                     [&self, &steps](QV_TALVEK session, QString &failFormat) {
                         return steps(session, failFormat, *self);
                     });
    self = &task;  // before start(): the steps run only after it
    task.start();
    WatchedSession watched;
    watched.timeoutS = timeoutS;
    watched.timedOut = watch(
        timeoutS, [&](int ms) { return task.wait(ms); }, [&] { return task.lastBeat(); },
        [&] { task.interrupt(); });
    watched.outcome = task.outcome();
    return watched;
}

WatchedTransfer runWatchedTransfer(TransferWorker &worker, const Target &target, QV_BUF queue,
                                   double timeoutS, const std::function<void(uint32_t)> &progress) {
    std::mutex lock;
    std::condition_variable completed;
    bool done = false;
    // Stored as a raw tick count in an atomic, because `beat` runs on the worker's thread while
    // `watch` reads it here. It starts at now, so silence counts from the start.
    std::atomic<Clock::rep> lastBeat{Clock::now().time_since_epoch().count()};
    const auto beat = [&] { lastBeat = Clock::now().time_since_epoch().count(); };

    // No context: the notices run on the worker's thread, which nothing else waits on.
    worker.setNotices(
        nullptr,
        [&](uint32_t count) {
            beat();
            if (progress)
                progress(count);
            return false;
        },
        [&](int32_t) {
            // `done` is set under the lock before notifying, so the `wait_for` predicate cannot
            // miss the completion.
            std::lock_guard<std::mutex> guard(lock);
            done = true;
            completed.notify_all();
        },
        beat);
    worker.start(target.host, target.port, GoodsRecords::SliceSize, queue);

    WatchedTransfer watched;
    watched.timeoutS = timeoutS;
    watched.timedOut = watch(
        timeoutS,
        [&](int ms) {
            std::unique_lock<std::mutex> guard(lock);
            // Returns true as soon as `done` is set, or false after `ms` milliseconds without
            // completion.
            return completed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return done; });
        },
        [&] { return Clock::time_point(Clock::duration(lastBeat.load())); },
        [&] { worker.interrupt(); });
    // Joined after the watch, so `lastResult` and `recordCounter` are read only once the worker's
    // thread has finished, interrupted or not.
    worker.join();
    watched.result = worker.lastResult();
    watched.records = worker.recordCounter();
    return watched;
}
