// A device session run on a thread of its own, so that whoever waits for it
// (the window, the command line) can always give up: interrupt() ends the
// exchange in flight at once (its operation gives -2, reported like any
// failed exchange) and abandons a connection attempt still under way (a
// late connection is closed and never used).
#pragma once

#include <QByteArray>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "Upendingopen.h"
#include "Usessionrunner.h"

class SessionTask {
public:
    // The connection error reported for an abandoned connection attempt.
    static constexpr int32_t AbandonedConnect = PendingOpen::Abandoned;

    SessionTask(const QByteArray &address, uint16_t port, SessionSteps steps);
    // Interrupts an unfinished task and waits until its steps have ended
    // (a connection attempt is left behind, not waited for).
    ~SessionTask();
    SessionTask(const SessionTask &) = delete;
    SessionTask &operator=(const SessionTask &) = delete;

    // Starts the thread (once). `finished`, if set, runs on the task's
    // thread once the outcome is final, just before done() turns true.
    void start(std::function<void()> finished = {});
    // Waits at most `ms` milliseconds (negative: no limit); true once done.
    bool wait(int ms);
    bool done() const;
    // Any thread, any time.
    void interrupt();
    bool interrupted() const;
    // Steps call this after each exchange that got its reply; the command
    // line's --timeout measures the silence since the last beat.
    void beat();
    std::chrono::steady_clock::time_point lastBeat() const;

    // Final once done().
    SessionOutcome outcome() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::thread m_thread;
};
