/*
 * Runs the blocking open on a detached thread and hands its session to take(). The object and the
 * thread share State through a shared pointer, so it lives until both are done. Its flags decide
 * who closes the session.
 */
#include "Upendingopen.h"

#include <condition_variable>
#include <mutex>
#include <thread>

struct PendingOpen::State {
    std::mutex lock;
    std::condition_variable changed;
    QV_TALVEK session = nullptr;
    bool opened = false;
    bool abandoned = false;
    bool taken = false;
};

PendingOpen::PendingOpen(const QByteArray &address, uint16_t port)
    : m_state(std::make_shared<State>()) {
    std::thread([state = m_state, address, port] {
        QV_TALVEK session = qv_talvek_open(address.constData(), port);
        std::unique_lock<std::mutex> guard(state->lock);
        // Someone gave up first, so no one will take the session and this thread must close it.
        if (state->abandoned) {
            guard.unlock();
            qv_talvek_close(session);
            return;
        }
        state->session = session;
        state->opened = true;
        guard.unlock();
        state->changed.notify_all();
    }).detach();
}

PendingOpen::~PendingOpen() {
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (m_state->taken)
        return;
    if (m_state->opened) {
        QV_TALVEK session = m_state->session;
        guard.unlock();
        qv_talvek_close(session);
        return;
    }
    // Not opened yet: the thread sees this flag and closes the session when it arrives.
    m_state->abandoned = true;
}

QV_TALVEK PendingOpen::take() {
    std::unique_lock<std::mutex> guard(m_state->lock);
    m_state->changed.wait(guard, [this] { return m_state->opened || m_state->abandoned; });
    if (!m_state->opened)
        return nullptr;
    m_state->taken = true;
    return m_state->session;
}

void PendingOpen::abandon() {
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_state->opened)
            return;
        m_state->abandoned = true;
    }
    m_state->changed.notify_all();
}
