#include "Usessiontask.h"

#include <condition_variable>
#include <mutex>
#include <thread>

struct SessionTask::State {
    QByteArray address;
    uint16_t port = 0;
    SessionSteps steps;

    mutable std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool done = false;
    bool interrupted = false;
    bool stepsRunning = false;
    QV_TALVEK session = nullptr;  // set only while the steps may use it
    SessionOutcome outcome;
    std::chrono::steady_clock::time_point lastBeat = std::chrono::steady_clock::now();
    std::function<void()> finished;

    void finish(std::unique_lock<std::mutex> &guard) {
        done = true;
        std::function<void()> call = std::move(finished);
        guard.unlock();
        changed.notify_all();
        if (call)
            call();
    }

    // The thread owns a reference, so an abandoned connection attempt may
    // outlive the task object.
    static void run(const std::shared_ptr<State> &self) {
        QV_TALVEK session = qv_talvek_open(self->address.constData(), self->port);
        std::unique_lock<std::mutex> guard(self->lock);
        if (self->interrupted && self->done) {
            // Abandoned while connecting: whoever waited has gone on.
            guard.unlock();
            qv_talvek_close(session);
            return;
        }
        self->outcome.connectError = qv_talvek_getlasterror(session);
        if (self->outcome.connectError == 0) {
            self->session = session;
            self->stepsRunning = true;
            if (self->interrupted)
                qv_talvek_interrupt(session);
            guard.unlock();
            QString failFormat;
            const int32_t result = self->steps(session, failFormat);
            guard.lock();
            self->outcome.result = result;
            self->outcome.failFormat = failFormat;
            self->session = nullptr;  // no interrupt may reach it once closing
            self->stepsRunning = false;
        }
        guard.unlock();
        qv_talvek_close(session);
        guard.lock();
        self->finish(guard);
    }
};

SessionTask::SessionTask(const QByteArray &address, uint16_t port, SessionSteps steps)
    : m_state(std::make_shared<State>()) {
    m_state->address = address;
    m_state->port = port;
    m_state->steps = std::move(steps);
}

SessionTask::~SessionTask() {
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (!m_state->started || m_state->done)
        return;
    guard.unlock();
    interrupt();
    wait(-1);
}

void SessionTask::start(std::function<void()> finished) {
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_state->started)
            return;
        m_state->started = true;
        m_state->lastBeat = std::chrono::steady_clock::now();
        m_state->finished = std::move(finished);
    }
    std::thread(&State::run, m_state).detach();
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
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (m_state->done || m_state->interrupted)
        return;
    m_state->interrupted = true;
    if (m_state->session) {
        // Under the lock: the thread clears `session` under it before closing.
        qv_talvek_interrupt(m_state->session);
        return;
    }
    if (m_state->started && !m_state->stepsRunning) {
        // Still connecting: give up on it now; the thread closes whatever
        // connection comes of it.
        m_state->outcome.connectError = AbandonedConnect;
        m_state->finish(guard);
    }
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
