#include "Qv_event.h"

#include <chrono>
#include <thread>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

bool AutoResetEvent::tryTake()
{
    return signalled_.load(std::memory_order_relaxed) &&
           signalled_.exchange(false, std::memory_order_acquire);
}

void AutoResetEvent::set()
{
    // Pairs with the sleeper count raised before the sleeper's last look at
    // the flag: either it sees the flag, or we see it and wake it.
    signalled_.store(true, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(mutex_);  // the sleeper is in wait() or has not looked yet
    }
    cv_.notify_one();
}

void AutoResetEvent::setBroken(bool broken)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        broken_.store(broken, std::memory_order_seq_cst);
    }
    cv_.notify_all();
}

// True when the signal was taken or the event broke within spinUs.
bool AutoResetEvent::spin(uint32_t spinUs)
{
    const auto until = Clock::now() + std::chrono::microseconds(spinUs);
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (signalled_.load(std::memory_order_relaxed) ||
                broken_.load(std::memory_order_relaxed))
                return true;
            cpuRelax();
        }
        static const bool yielding = getenv("TUNE_YIELD") != nullptr;
        if (yielding)
            std::this_thread::yield();
        if (Clock::now() >= until)
            return false;
    }
}

AutoResetEvent::Wait AutoResetEvent::wait(uint32_t timeoutMs, uint32_t spinUs)
{
    if (tryTake())
        return Wait::Signalled;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (timeoutMs != 0 && spinUs != 0) {
        if (uint64_t(timeoutMs) * 1000u < spinUs)
            spinUs = timeoutMs * 1000u;
        if (spin(spinUs)) {
            if (tryTake())
                return Wait::Signalled;
            // Taken by another waiter meanwhile, or broken: the full check below decides.
        }
    }

    bool taken = false;
    auto ready = [&] {
        taken = signalled_.exchange(false, std::memory_order_seq_cst);
        return taken || broken_.load(std::memory_order_seq_cst);
    };
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    if (timeoutMs == kForever)
        cv_.wait(lock, ready);
    else
        cv_.wait_until(lock, deadline, ready);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    if (taken)
        return Wait::Signalled;
    return broken_.load(std::memory_order_seq_cst) ? Wait::Broken : Wait::TimedOut;
}
