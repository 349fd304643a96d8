// A stop request that one thread raises and another sees, also in the
// middle of a pause: sleepFor() returns as soon as the stop is raised.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class StopSignal {
public:
    void request() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_requested = true;
        }
        m_changed.notify_all();
    }
    void reset() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requested = false;
    }
    bool requested() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requested;
    }
    // Sleeps `ms` milliseconds unless the stop comes first; false then.
    bool sleepFor(int ms) {
        std::unique_lock<std::mutex> guard(m_lock);
        return !m_changed.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_requested; });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_requested = false;
};
