/*
 * Runs a goods transfer on its own thread. run() opens a session through a PendingOpen, hands it
 * to the derived exchange(), closes it and reports the result. interrupt() and run() share
 * m_interruptLock, which guards the pending-open pointer and the session handle so that an
 * interrupt reaches whichever exists. Notices go through deliver(), which blocks the worker until
 * the context thread has run them.
 */
#include "Uworker.h"

#include <QMetaObject>
#include <QThread>
#include <chrono>

#include "Ucodepage.h"
#include "Upendingopen.h"

TransferWorker::~TransferWorker() { join(); }

void TransferWorker::setNotices(QObject *context, ProgressNotice progress,
                                CompletionNotice completion, ConnectedNotice connected) {
    m_context = context;
    m_progress = std::move(progress);
    m_completion = std::move(completion);
    m_connected = std::move(connected);
}

void TransferWorker::start(const QString &address, uint16_t port, uint32_t sliceSize,
                           QV_BUF queue) {
    if (m_thread.joinable())
        return;
    m_address = address;
    m_port = port;
    m_sliceSize = sliceSize;
    m_queue = queue;
    m_thread = std::thread([this] { run(); });
}

void TransferWorker::join() {
    if (m_thread.joinable())
        m_thread.join();
}

void TransferWorker::interrupt() {
    std::lock_guard<std::mutex> guard(m_interruptLock);
    m_interrupted = true;
    // Under the lock: run() clears both before it goes on without them.
    if (m_session)
        qv_talvek_interrupt(m_session);
    else if (m_opening)
        m_opening->abandon();
}

QV_TALVEK TransferWorker::open() {
    // Lives on this stack frame; m_opening points to it only while take() may still be blocking,
    // and it is cleared before the frame ends.
    PendingOpen opening(toAnsi(m_address), m_port);
    {
        std::lock_guard<std::mutex> guard(m_interruptLock);
        m_opening = &opening;
        if (m_interrupted)
            opening.abandon();
    }
    QV_TALVEK session = opening.take();
    std::lock_guard<std::mutex> guard(m_interruptLock);
    m_opening = nullptr;
    m_session = session;
    // An interrupt that arrived after take() returned but before this lock found nothing to act
    // on, so it is applied to the new session here.
    if (session && m_interrupted)
        qv_talvek_interrupt(session);
    return session;
}

void TransferWorker::run() {
    m_lastResult = 0;
    m_recordCounter = 0;
    m_cancel = false;
    QV_TALVEK session = open();
    m_lastResult = session ? qv_talvek_getlasterror(session) : PendingOpen::Abandoned;
    // Clears m_session under the lock before closing, so interrupt() never touches a closed
    // handle.
    auto closeSession = [this, session] {
        {
            std::lock_guard<std::mutex> guard(m_interruptLock);
            m_session = nullptr;
        }
        qv_talvek_close(session);
    };
    if (m_lastResult != 0) {
        if (session)
            closeSession();
    } else {
        notifyConnected();
        exchange();
        closeSession();
        // Gives the register time to finish with the connection before the
        // next transfer may open one.
        if (m_closePauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_closePauseMs));
    }
    notifyCompletion(m_lastResult);
}

void TransferWorker::deliver(const std::function<void()> &call) {
    // A blocking queued call to the thread it is made from would never return, so the call runs
    // directly there.
    if (!m_context || m_context->thread() == QThread::currentThread()) {
        call();
        return;
    }
    // The worker waits here until the context's thread has run the call.
    QMetaObject::invokeMethod(m_context, call, Qt::BlockingQueuedConnection);
}

void TransferWorker::notifyConnected() {
    if (m_connected)
        deliver([this] { m_connected(); });
}

bool TransferWorker::notifyProgress(uint32_t count) {
    if (!m_progress)
        return false;
    bool cancel = false;
    deliver([this, count, &cancel] { cancel = m_progress(count); });
    return cancel;
}

void TransferWorker::notifyCompletion(int32_t result) {
    if (m_completion)
        deliver([this, result] { m_completion(result); });
}
