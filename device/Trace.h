// The exchange log: a listener set through qv_talvek_set_trace gets one
// record per exchange. With no listener an exchange pays one relaxed load
// and takes the same path as without the log.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "qvtalvek.h"

namespace talvek {

extern std::atomic<qv_talvek_trace_fn> traceListener;

// One relaxed load: whether anyone listens right now.
inline bool tracing() { return traceListener.load(std::memory_order_relaxed) != nullptr; }

// Times one exchange, begun only when tracing(); delivered if someone still
// listens when it ends.
class ExchangeTrace {
public:
    ExchangeTrace();
    void finish(uint8_t command, const uint32_t *params, uint8_t paramCount, uint32_t sent,
                uint32_t received, int32_t result);

private:
    int64_t wallUs_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace talvek
