// Four-block reads (1040-byte replies) from the emulator on 127.0.0.1:
// through the library (qv_talvek_read_goods of 16 records) and, as the floor,
// through a plain socket client sending the same prebuilt frame; in between,
// the transport alone with that frame.
// Usage: bench_blocks [exchanges per round, default 4000] [trace]
// With "trace" a listener that only counts receives the exchange log, which
// is off otherwise (the library's cost of the log when no one listens).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Emulator.h"
#include "qvip.h"
#include "qvtalvek.h"

namespace {

constexpr uint16_t GOODS_SLOTS = 2000;
constexpr size_t REPLY_SIZE = 16 + 4 * TALVEK_BLOCK_SIZE;

using Clock = std::chrono::steady_clock;

std::atomic<uint64_t> traced{0};

void countTrace(const QvTalvekTrace *, void *) { traced.fetch_add(1, std::memory_order_relaxed); }

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double libraryRate(uint16_t port, int exchanges) {
    QV_TALVEK dev = qv_talvek_open("127.0.0.1", port);
    if (qv_talvek_getlasterror(dev) != 0) {
        qv_talvek_close(dev);
        return 0;
    }
    std::vector<uint8_t> dest(16 * TALVEK_GOODS_SIZE);
    const auto start = Clock::now();
    for (int i = 0; i < exchanges; ++i) {
        const uint16_t first = uint16_t((i * 16) % GOODS_SLOTS);
        if (qv_talvek_read_goods(dev, dest.data(), first, 16) != 0) {
            std::fprintf(stderr, "library read failed at %d\n", i);
            qv_talvek_close(dev);
            return 0;
        }
    }
    const double rate = exchanges / seconds(start);
    qv_talvek_close(dev);
    return rate;
}

std::vector<uint8_t> readFrame(uint32_t first, uint32_t count) {
    std::vector<uint8_t> frame(20);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) frame[at + i] = uint8_t(v >> (8 * i));
    };
    frame[0] = 0xEF;
    frame[1] = 0xBE;
    put32(2, 10);
    frame[10] = 0xC2;
    frame[11] = 2;
    put32(12, first);
    put32(16, count);
    put32(6, qv_crc32(&frame[10], 10));
    return frame;
}

double socketRate(uint16_t port, uint16_t goodsStart, int exchanges) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return 0;
    }
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t b = 0; b < GOODS_SLOTS / 4; b += 4) frames.push_back(readFrame(goodsStart + b, 4));
    std::vector<uint8_t> reply(REPLY_SIZE);
    const auto start = Clock::now();
    for (int i = 0; i < exchanges; ++i) {
        const std::vector<uint8_t> &frame = frames[size_t(i) % frames.size()];
        if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) break;
        size_t got = 0;
        while (got < REPLY_SIZE) {
            const ssize_t n = recv(fd, reply.data() + got, REPLY_SIZE - got, 0);
            if (n <= 0) {
                close(fd);
                return 0;
            }
            got += size_t(n);
        }
    }
    const double rate = exchanges / seconds(start);
    close(fd);
    return rate;
}

// The transport alone: the same prebuilt frames through qv_ip_sendrecv, so the
// gap splits into what the transport's hand-off costs and what the library adds.
double transportRate(uint16_t port, uint16_t goodsStart, int exchanges) {
    QV_IP ip = qv_ip_open("127.0.0.1", port);
    if (qv_ip_getlasterror(ip) != 0) {
        qv_ip_close(ip);
        return 0;
    }
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t b = 0; b < GOODS_SLOTS / 4; b += 4) frames.push_back(readFrame(goodsStart + b, 4));
    std::vector<uint8_t> reply(65536);
    const auto start = Clock::now();
    for (int i = 0; i < exchanges; ++i) {
        const std::vector<uint8_t> &frame = frames[size_t(i) % frames.size()];
        if (qv_ip_sendrecv(ip, frame.data(), uint32_t(frame.size()), reply.data(),
                           uint32_t(reply.size()), 200) != int32_t(REPLY_SIZE)) {
            qv_ip_close(ip);
            return 0;
        }
    }
    const double rate = exchanges / seconds(start);
    qv_ip_close(ip);
    return rate;
}

}  // namespace

int main(int argc, char **argv) {
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 4000;
    const bool trace = argc > 2 && std::string(argv[2]) == "trace";
    if (trace)
        qv_talvek_set_trace(countTrace, nullptr);
    talvek_emu::Emulator emu;
    if (!emu.start()) {
        std::fprintf(stderr, "emulator did not start\n");
        return 1;
    }
    // Warm up both paths, then alternate rounds and keep each side's best.
    libraryRate(emu.port(), exchanges / 10);
    socketRate(emu.port(), emu.layout().goodsStart, exchanges / 10);
    double library = 0, transport = 0, floor = 0;
    for (int round = 0; round < 3; ++round) {
        const double lib = libraryRate(emu.port(), exchanges);
        const double ip = transportRate(emu.port(), emu.layout().goodsStart, exchanges);
        const double raw = socketRate(emu.port(), emu.layout().goodsStart, exchanges);
        if (lib > library) library = lib;
        if (ip > transport) transport = ip;
        if (raw > floor) floor = raw;
    }
    emu.stop();
    if (library <= 0 || transport <= 0 || floor <= 0) {
        std::fprintf(stderr, "an exchange failed\n");
        return 1;
    }
    std::printf("4-block reads, 1040-byte replies, %d exchanges a round, best of 3, exchange log %s\n",
                exchanges, trace ? "on (counting listener)" : "off");
    std::printf("library (qv_talvek_read_goods, 16 records): %10.0f reads/s  %7.1f us each\n",
                library, 1e6 / library);
    std::printf("transport alone (qv_ip_sendrecv):           %10.0f reads/s  %7.1f us each\n",
                transport, 1e6 / transport);
    std::printf("plain socket client (floor):                %10.0f reads/s  %7.1f us each\n",
                floor, 1e6 / floor);
    std::printf("library time / floor time: %.2fx (transport alone %.2fx)\n", floor / library,
                floor / transport);
    return 0;
}
