// Opening a device session can take long (a connection attempt to an
// address where nothing answers gives up only after about 21 s). The open
// runs on a thread of its own so that whoever waits for it can give up: a
// session that comes up after that is closed by that thread, never used.
#pragma once

#include <QByteArray>
#include <memory>

#include "qvtalvek.h"

class PendingOpen {
public:
    // The connection error to report for an abandoned attempt (WSAEINTR).
    static constexpr int32_t Abandoned = 10004;

    PendingOpen(const QByteArray &address, uint16_t port);  // starts the attempt
    // Abandons the attempt when nobody has taken its session.
    ~PendingOpen();
    PendingOpen(const PendingOpen &) = delete;
    PendingOpen &operator=(const PendingOpen &) = delete;

    // Waits for the session (the caller then owns it and must close it), or
    // null once abandon() was called first.
    QV_TALVEK take();
    // Any thread: ends a take() that is still waiting.
    void abandon();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
