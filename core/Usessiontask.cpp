/*
 * Runs one device session on its own thread. start() creates a PendingOpen and spawns the thread,
 * whose State::run() takes the connection, runs the steps on it, closes it and records the
 * outcome. Every field of State is read and written under its one mutex, so interrupt(), beat()
 * and the accessors may be called from any thread while run() is going on. interrupt() reaches
 * whichever of the pending open or the live session State holds at that moment, and the condition
 * variable wakes wait() once run() sets done.
 */
#include "Usessiontask.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Upendingopen.h"

// Kept behind a unique_ptr so the thread can hold a plain pointer to it; the destructor joins
// before that pointer dies.
struct SessionTask::State {
    QByteArray address;
    uint16_t port = 0;
    SessionSteps steps;

    mutable std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool interrupted = false;
    std::unique_ptr<PendingOpen> opening;  // while connecting
    QV_TALVEK session = nullptr;           // while the steps may use it
    SessionOutcome outcome;
    std::chrono::steady_clock::time_point lastBeat = std::chrono::steady_clock::now();
    std::function<void()> finished;

    void run() {
        // Blocks until the connection attempt ends, outside the lock so that interrupt() can still
        // get in and abandon it.
        QV_TALVEK s = opening->take();
        std::unique_lock<std::mutex> guard(lock);
        opening.reset();
        if (!s) {
            outcome.connectError = PendingOpen::Abandoned;
        } else if ((outcome.connectError = qv_talvek_getlasterror(s)) == 0) {
            session = s;
            // An interrupt that came after take() returned found neither opening nor session to
            // act on, so it is applied here.
            if (interrupted)
                qv_talvek_interrupt(s);
            // The steps run unlocked so that interrupt() and beat() are not held up for a whole
            // exchange.
            guard.unlock();
            QString failFormat;
            const int32_t result = steps(s, failFormat);
            guard.lock();
            outcome.result = result;
            outcome.failFormat = failFormat;
            session = nullptr;  // no interrupt may reach it once closing
        }
        guard.unlock();
        qv_talvek_close(s);
        // Runs before done turns true, so a waiter woken through wait() sees whatever finished()
        // did.
        if (finished)
            finished();
        guard.lock();
        done = true;
        guard.unlock();
        changed.notify_all();
    }
};

SessionTask::SessionTask(const QByteArray &address, uint16_t port, SessionSteps steps)
    : m_state(std::make_unique<State>()) {
    m_state->address = address;
    m_state->port = port;
    m_state->steps = std::move(steps);
}

SessionTask::~SessionTask() {
    interrupt();
    if (m_thread.joinable())
        m_thread.join();
}

void SessionTask::start(std::function<void()> finished) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    // A second start(), or one after the task has finished, does nothing.
    if (m_thread.joinable() || m_state->done)
        return;
    m_state->lastBeat = std::chrono::steady_clock::now();
    m_state->finished = std::move(finished);
    m_state->opening = std::make_unique<PendingOpen>(m_state->address, m_state->port);
    if (m_state->interrupted)
        m_state->opening->abandon();
    m_thread = std::thread([state = m_state.get()] { state->run(); });
}

bool SessionTask::wait(int ms) {
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (ms < 0) {
        m_state->changed.wait(guard, [this] { return m_state->done; });
        return true;
    }
    return m_state->changed.wait_for(guard, std::chrono::milliseconds(ms),
                                     [this] { return m_state->done; });
}

bool SessionTask::done() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->done;
}

void SessionTask::interrupt() {
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (m_state->done)
        return;
    m_state->interrupted = true;
    // Under the lock: the thread clears both before it goes on without them.
    if (m_state->session)
        qv_talvek_interrupt(m_state->session);
    else if (m_state->opening)
        m_state->opening->abandon();
}

bool SessionTask::interrupted() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->interrupted;
}

void SessionTask::beat() {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->lastBeat = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point SessionTask::lastBeat() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->lastBeat;
}

SessionOutcome SessionTask::outcome() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->outcome;
}
