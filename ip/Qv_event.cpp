#include "Qv_event.h"

#include <chrono>

void AutoResetEvent::set()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::setBroken(bool broken)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        broken_ = broken;
    }
    cv_.notify_all();
}

AutoResetEvent::Wait AutoResetEvent::wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return signalled_ || broken_; };
    if (timeoutMs == kForever)
        cv_.wait(lock, ready);
    else
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    if (signalled_) {
        signalled_ = false;
        return Wait::Signalled;
    }
    return broken_ ? Wait::Broken : Wait::TimedOut;
}
