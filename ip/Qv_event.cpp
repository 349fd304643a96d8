#include "Qv_event.h"

#include <chrono>

void AutoResetEvent::set()
{
    // Pairs with a sleeper counting itself before its last look at the flag:
    // either it sees the flag, or we see it and wake it.
    signalled_.store(true, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(mutex_);  // the sleeper is waiting, or has yet to look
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

AutoResetEvent::Wait AutoResetEvent::wait(uint32_t timeoutMs)
{
    // Most waits find the signal already there: no lock, no clock.
    if (signalled_.load(std::memory_order_relaxed) &&
        signalled_.exchange(false, std::memory_order_acquire))
        return Wait::Signalled;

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
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    if (taken)
        return Wait::Signalled;
    return broken_.load(std::memory_order_seq_cst) ? Wait::Broken : Wait::TimedOut;
}
