// The exchange log: a listener set through qv_talvek_set_trace gets one
// record per exchange. With no listener an exchange pays one relaxed load.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "qvtalvek.h"

namespace talvek {

extern std::atomic<qv_talvek_trace_fn> traceListener;

// Spans one exchange; records it only if someone listened when it began.
class ExchangeTrace {
public:
    ExchangeTrace() : on_(traceListener.load(std::memory_order_relaxed) != nullptr) {
        if (on_) begin();
    }
    void finish(uint8_t command, const uint32_t *params, uint8_t paramCount, uint32_t sent,
                uint32_t received, int32_t result) {
        if (on_) deliver(command, params, paramCount, sent, received, result);
    }

private:
    void begin();
    void deliver(uint8_t command, const uint32_t *params, uint8_t paramCount, uint32_t sent,
                 uint32_t received, int32_t result);

    bool on_;
    int64_t wallUs_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace talvek
