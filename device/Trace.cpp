#include "Trace.h"

#include <mutex>
#include <shared_mutex>

#include "Device.h"

namespace talvek {

std::atomic<qv_talvek_trace_fn> traceListener{nullptr};

namespace {

// Exchanges call the listener under the shared side, so several sessions can
// log at once; setting a new listener takes the exclusive side and so waits
// for calls to the old one to end.
std::shared_mutex listenerLock;
void *listenerContext = nullptr;

bool is_block_command(uint8_t command) {
    return command == CMD_READ || command == CMD_WRITE || command == CMD_ERASE;
}

}  // namespace

ExchangeTrace::ExchangeTrace() {
    using namespace std::chrono;
    wallUs_ = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    start_ = steady_clock::now();
}

void ExchangeTrace::finish(uint8_t command, const uint32_t *params, uint8_t paramCount,
                           uint32_t sent, uint32_t received, int32_t result) {
    using namespace std::chrono;
    const int64_t us = duration_cast<microseconds>(steady_clock::now() - start_).count();
    QvTalvekTrace rec{};
    rec.time_us = wallUs_;
    rec.duration_us = us < 0 ? 0 : us > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(us);
    if (is_block_command(command) && paramCount >= 2) {
        rec.first_block = params[0];
        rec.block_count = params[1];
    }
    rec.bytes_sent = sent;
    rec.bytes_received = received;
    rec.result = result;
    rec.command = command;
    std::shared_lock<std::shared_mutex> guard(listenerLock);
    const qv_talvek_trace_fn fn = traceListener.load(std::memory_order_relaxed);
    if (fn != nullptr) fn(&rec, listenerContext);
}

}  // namespace talvek

extern "C" QV_API void qv_talvek_set_trace(qv_talvek_trace_fn fn, void *context) {
    std::unique_lock<std::shared_mutex> guard(talvek::listenerLock);
    talvek::listenerContext = context;
    talvek::traceListener.store(fn, std::memory_order_relaxed);
}
