// A goods transfer worker: one thread that talks to the register while the
// progress dialog is shown. Its three notices (connected, progress,
// completion) run on the thread of a context object (the user-interface
// thread) while the worker waits for them; the progress notice's answer is
// the cancel flag.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "qvtalvek.h"

class TransferWorker {
public:
    using ProgressNotice = std::function<bool(uint32_t count)>;  // returns the cancel flag
    using CompletionNotice = std::function<void(int32_t result)>;
    using ConnectedNotice = std::function<void()>;

    static constexpr uint32_t FullCount = 2000;  // records a transfer handles at most

    TransferWorker() = default;
    // Joins the thread. The caller must have let the completion notice run.
    virtual ~TransferWorker();
    TransferWorker(const TransferWorker &) = delete;
    TransferWorker &operator=(const TransferWorker &) = delete;

    // Binds the notices to `context`; they run on its thread (on the worker's
    // own thread when it is null). A notice left empty is skipped.
    void setNotices(QObject *context, ProgressNotice progress, CompletionNotice completion,
                    ConnectedNotice connected);

    // Copies the four values and starts the thread (once).
    void start(const QString &address, uint16_t port, uint32_t sliceSize, QV_BUF queue);
    // Waits for the thread to end. Only after the completion notice has run.
    void join();
    // Any thread: ends the exchange in flight and every later one at once
    // (the worker completes with -2), or abandons a connection attempt
    // (it completes with 10004). The worker still sends its completion notice.
    void interrupt();
    bool interrupted() const { return m_interrupted; }

    // Pause after closing the session, before the completion notice.
    void setClosePauseMs(int ms) { m_closePauseMs = ms; }

    // Valid once joined.
    uint32_t recordCounter() const { return m_recordCounter; }
    int32_t lastResult() const { return m_lastResult; }

protected:
    // The worker body between opening and closing the session; sets
    // m_lastResult and m_recordCounter.
    virtual void exchange() = 0;

    void notifyConnected();
    bool notifyProgress(uint32_t count);  // the cancel flag
    void notifyCompletion(int32_t result);

    QString m_address;
    uint16_t m_port = 0;
    QV_BUF m_queue = nullptr;
    uint32_t m_sliceSize = 0;
    QV_TALVEK m_session = nullptr;  // set and cleared under m_interruptLock
    uint32_t m_recordCounter = 0;
    int32_t m_lastResult = 0;
    bool m_cancel = false;

private:
    void run();
    QV_TALVEK open();  // null when abandoned
    void deliver(const std::function<void()> &call);

    QObject *m_context = nullptr;  // outlives the completion notice
    ProgressNotice m_progress;
    CompletionNotice m_completion;
    ConnectedNotice m_connected;
    int m_closePauseMs = 100;
    std::thread m_thread;
    std::mutex m_interruptLock;
    std::atomic<bool> m_interrupted{false};
    class PendingOpen *m_opening = nullptr;  // while connecting, under m_interruptLock
};
