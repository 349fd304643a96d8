// Auto-reset event with an optional time limit, plus a "broken" state that
// ends every wait at once: the other side of the hand-off has gone away.
// Setting it while nobody sleeps on it costs two atomic operations.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class AutoResetEvent {
public:
    enum class Wait { Signalled, TimedOut, Broken };

    static constexpr uint32_t kForever = 0xFFFFFFFFu;

    explicit AutoResetEvent(bool broken = false) : broken_(broken) {}
    AutoResetEvent(const AutoResetEvent &) = delete;
    AutoResetEvent &operator=(const AutoResetEvent &) = delete;

    void set();
    // Whether a signal waits to be taken.
    bool pending() const { return signalled_.load(std::memory_order_seq_cst); }
    void setBroken(bool broken);
    // A pending signal is taken even when the event is broken, so bytes
    // already handed over are not lost.
    Wait wait(uint32_t timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::atomic<bool> signalled_{false};
    std::atomic<bool> broken_;
    std::atomic<int> sleepers_{0};
};
