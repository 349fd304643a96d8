/*
 * Builds request frames by hand and talks to the emulator over one loopback TCP socket. frame()
 * lays out the magic 0xEF 0xBE, the little-endian body length, the CRC-32 of the body, then the
 * body itself: command, parameter count, 32-bit little-endian parameters and data. RawClient
 * connects in its constructor and keeps fd_ at -1 if that fails, so the later calls fail or come
 * back empty. exchange() sends a whole request and then reads one reply by its length field. Every
 * wait goes through poll with kWaitMs, so a silent emulator gives a short result instead of a
 * hang.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace emu_test {

namespace {
constexpr int kWaitMs = 3000;  // only reached when a test fails
}

// Standard reflected CRC-32: the table is rebuilt on every call, the register starts at all ones
// and the result is inverted.
uint32_t testCrc32(const uint8_t *bytes, size_t size) {
    uint32_t table[256];
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// at() throws std::out_of_range when offset + 3 is past the end, so a short reply fails the check
// instead of reading past the buffer.
uint32_t le32(const Bytes &bytes, size_t offset) {
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 |
           uint32_t(bytes.at(offset + 2)) << 16 | uint32_t(bytes.at(offset + 3)) << 24;
}

static void put32(Bytes &out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Example: frame(0xC2, {5, 4}) has a 10-byte body (C2 02, then 05 00 00 00 and 04 00 00 00), so
// the length field is 0A 00 00 00 and the whole frame is 20 bytes.
Bytes frame(uint8_t command, const std::vector<uint32_t> &params, const Bytes &data) {
    // The count byte keeps only the low 8 bits of params.size().
    Bytes body{command, uint8_t(params.size())};
    for (uint32_t p : params) put32(body, p);
    body.insert(body.end(), data.begin(), data.end());
    Bytes out{0xEF, 0xBE};
    put32(out, uint32_t(body.size()));
    put32(out, testCrc32(body.data(), body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

RawClient::RawClient(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;  // keeps the pieces a test sends apart
    if (fd_ >= 0) setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // On a failed connect the socket is closed and fd_ is set to -1, which makes connected()
    // false.
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

bool RawClient::send(const Bytes &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. The loop
        // covers partial sends.
        const ssize_t sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        done += size_t(sent);
    }
    return true;
}

Bytes RawClient::receive(size_t n) {
    Bytes out;
    while (out.size() < n) {
        pollfd watched{fd_, POLLIN, 0};
        // A timeout or a poll error ends the loop, and the caller gets the bytes read so far.
        if (poll(&watched, 1, kWaitMs) <= 0) break;
        uint8_t chunk[4096];
        // Each read asks for no more than is still missing, so bytes of a following frame stay in
        // the socket for the next call.
        const ssize_t got = recv(fd_, chunk, std::min(sizeof chunk, n - out.size()), 0);
        if (got <= 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    return out;
}

Bytes RawClient::receiveFrame() {
    // The 10-byte header holds the body length at offset 2. If the body arrives short, the partial
    // frame is returned.
    Bytes head = receive(10);
    if (head.size() < 10) return {};
    Bytes rest = receive(le32(head, 2));
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
}

bool RawClient::closedByPeer() {
    pollfd watched{fd_, POLLIN, 0};
    if (poll(&watched, 1, kWaitMs) <= 0) return false;
    uint8_t byte;
    // A recv result of 0 means an orderly close. If data arrives instead, one byte of it is
    // consumed and the result is false.
    return recv(fd_, &byte, 1, 0) == 0;
}

Bytes RawClient::exchange(const Bytes &request) {
    if (!send(request)) return {};
    return receiveFrame();
}

}  // namespace emu_test
