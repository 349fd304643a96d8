/*
 * Answers the qv_ip_* calls in process, with every handle being the one static client.
 * qv_ip_sendrecv checks that the request is a well-formed frame, asks the responder set by reset
 * for the reply and logs each exchange. reset also sets what the error and buffer-size queries
 * return and clears the log.
 */
#include "FakeTransport.h"

#include <algorithm>
#include <cstring>

#include "FuzzCheck.h"
#include "RefFrame.h"

struct IpClient {
    // Only its address matters, as the one handle value.
    int unused = 0;
};

namespace fake_ip {
namespace {

IpClient client;
Responder responder;
std::vector<Exchange> log;
int32_t error = 0;
int32_t bufferSize = 65536;

}  // namespace

void reset(Responder r, int32_t lastError, int32_t size) {
    responder = std::move(r);
    log.clear();
    error = lastError;
    bufferSize = size;
}

const std::vector<Exchange> &exchanges() { return log; }

QV_IP handle() { return &client; }

}  // namespace fake_ip

using namespace fake_ip;

extern "C" {

QV_IP qv_ip_open(const char *, uint16_t) { return &client; }

void qv_ip_close(QV_IP ip) { FUZZ_CHECK(ip == &client); }

// Nothing here waits, so there is nothing to end.
void qv_ip_interrupt(QV_IP) {}

int32_t qv_ip_getbuffersize(QV_IP ip) { return ip ? bufferSize : 0; }

int32_t qv_ip_getlasterror(QV_IP ip) { return ip ? error : 0; }

int32_t qv_ip_sendrecv(QV_IP ip, const uint8_t *data, uint32_t length, uint8_t *dest,
                       uint32_t destLength, uint32_t timeoutMs) {
    FUZZ_CHECK(ip == &client);
    // Whatever the library sends must be a frame the register can take.
    FUZZ_CHECK(ref::well_formed(data, length));
    Exchange exchange;
    exchange.request.assign(data, data + length);
    exchange.timeoutMs = timeoutMs;
    // Without a responder the reply is empty and 0 is returned.
    std::vector<uint8_t> reply = responder ? responder(exchange.request) : std::vector<uint8_t>();
    // A reply longer than destLength is cut: 20 bytes into 16 returns 16, and the log keeps the
    // cut reply.
    reply.resize(std::min<size_t>(reply.size(), destLength));
    if (!reply.empty()) std::memcpy(dest, reply.data(), reply.size());
    exchange.reply = reply;
    log.push_back(std::move(exchange));
    return int32_t(reply.size());
}

}  // extern "C"
