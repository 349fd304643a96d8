// libqvip without sockets: the device library's exchanges go to a function
// of the fuzz target, which answers each request frame with bytes of its
// choice. Every request is checked to be a well-formed frame and recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "qvip.h"

namespace fake_ip {

struct Exchange {
    std::vector<uint8_t> request;
    uint32_t timeoutMs = 0;
    std::vector<uint8_t> reply;  // as handed to the library (cut to its buffer)
};

using Responder = std::function<std::vector<uint8_t>(const std::vector<uint8_t> &request)>;

// Forgets the exchanges so far; sets how the next ones are answered, the
// connection's error and its receive buffer size.
void reset(Responder responder, int32_t lastError = 0, int32_t bufferSize = 65536);
const std::vector<Exchange> &exchanges();
QV_IP handle();

}  // namespace fake_ip
