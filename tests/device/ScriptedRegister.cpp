/*
 * A loopback server for device tests that serves a single connection. The constructor binds a port
 * the kernel picks and starts a thread. That thread accepts one client, reads one request frame
 * for each scripted reply and then sends that reply. Once the script runs out, it keeps reading
 * until the peer closes. makeFrame and reseal build frames whose first 10 bytes hold 0xBEEF, a
 * length and a CRC-32 of everything after those 10 bytes; infoReply wraps a sample block in a C2
 * frame. The destructor shuts both sockets down so that a blocked accept or recv returns, and only
 * then joins the thread.
 */
#include "ScriptedRegister.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "qvutils.h"

namespace {

// Writes the low `width` bytes of value in little-endian order; for example, 0xBEEF with width 2
// gives EF BE.
void putLe(uint8_t *p, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) p[i] = uint8_t(value >> (8 * i));
}

// recv may return fewer bytes than asked, so this loops until length reaches zero; it returns
// false if the peer closes (0) or recv fails (negative).
bool readAll(int fd, uint8_t *dest, size_t length) {
    while (length > 0) {
        const ssize_t got = recv(fd, dest, length, 0);
        if (got <= 0) return false;
        dest += got;
        length -= size_t(got);
    }
    return true;
}

}  // namespace

ScriptedRegister::ScriptedRegister(std::vector<Bytes> replies) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    listen(listenFd_, 1);
    getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread(&ScriptedRegister::serve, this, std::move(replies));
}

ScriptedRegister::~ScriptedRegister() {
    shutdown(listenFd_, SHUT_RDWR);
    const int conn = connFd_.load();
    if (conn >= 0) shutdown(conn, SHUT_RDWR);
    // The thread is joined before the descriptors are closed, so serve never touches a closed
    // descriptor.
    thread_.join();
    if (connFd_ >= 0) close(connFd_);
    close(listenFd_);
}

void ScriptedRegister::serve(std::vector<Bytes> replies) {
    const int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) return;
    connFd_ = fd;
    for (const Bytes &reply : replies) {
        uint8_t header[10];
        if (!readAll(fd, header, sizeof header)) return;
        // Header bytes 2–5 hold the little-endian count of bytes after the 10-byte header; the
        // body is read only to consume it, and its contents are ignored.
        const uint32_t length = uint32_t(header[2]) | (uint32_t(header[3]) << 8) |
                                (uint32_t(header[4]) << 16) | (uint32_t(header[5]) << 24);
        Bytes body(length);
        if (!readAll(fd, body.data(), length)) return;
        // MSG_NOSIGNAL makes a peer that has already gone away produce an error here instead of
        // SIGPIPE ending the test process.
        if (send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) return;
    }
    uint8_t rest[256];
    // Draining until the client closes keeps the connection open after the last scripted reply.
    while (recv(fd, rest, sizeof rest, 0) > 0) {
    }
}

Bytes makeFrame(uint8_t command, const std::vector<uint32_t> &params, const Bytes &data) {
    // Frame size is 12 bytes (10 of header, one command, one parameter count), plus 4 bytes per
    // parameter, plus the data; for infoReply that is 12 + 4 + TALVEK_BLOCK_SIZE.
    Bytes frame(12 + 4 * params.size() + data.size());
    putLe(&frame[0], 0xBEEF, 2);
    frame[10] = command;
    frame[11] = uint8_t(params.size());
    for (size_t i = 0; i < params.size(); ++i) putLe(&frame[12 + 4 * i], params[i], 4);
    std::copy(data.begin(), data.end(), frame.begin() + 12 + 4 * ptrdiff_t(params.size()));
    reseal(frame);
    return frame;
}

void reseal(Bytes &frame) {
    // Length and CRC both cover everything from offset 10 to the end; callers that edit a frame
    // afterwards call this again to keep the header consistent.
    const uint32_t length = uint32_t(frame.size() - 10);
    putLe(&frame[2], length, 4);
    putLe(&frame[6], qv_crc32(&frame[10], length), 4);
}

Bytes infoReply() {
    Bytes info(TALVEK_BLOCK_SIZE, 0);
    // Two entries of three 16-bit values each; each entry takes 8 bytes, starting at offset 6 of
    // the block.
    const uint16_t entries[2][3] = {{2, 1, 16}, {5, 32, 10}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) putLe(&info[6 + 8 * i + 2 * k], entries[i][k], 2);
    return makeFrame(0xC2, {1}, info);
}
