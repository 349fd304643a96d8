// Four-block reads (1040-byte replies) from the emulator on 127.0.0.1:
// through the library (qv_talvek_read_goods of 16 records) and, as the floor,
// through a plain socket client sending the same prebuilt frame; in between,
// the transport alone with that frame. Rounds alternate, and the median of
// the rounds is reported, twice: on an idle machine, and with one core kept
// busy by a spinning thread of the benchmark itself (a waiting thread that
// must be woken costs very different amounts in the two cases).
// Usage: bench_blocks [exchanges per round, default 2000] [rounds, default 5]
// [trace]: an exchange log listener that only counts (the log is off otherwise,
// which is what every other figure measures).
#include <arpa/inet.h>
#include <pthread.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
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

rusage usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

// The spinning thread's CPU clock while it runs; its time is not the exchanges'.
std::atomic<bool> spinning{false};
clockid_t spinnerClock;

double cpuSeconds(const rusage &u) {
    double spent = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    timespec spun{};
    if (spinning && clock_gettime(spinnerClock, &spun) == 0)
        spent -= double(spun.tv_sec) + double(spun.tv_nsec) * 1e-9;
    return spent;
}

// Exchanges a second; how often a thread of this process (the emulator's
// included) went to sleep per exchange: every sleep needs a wake-up, which is
// what separates the library from the floor; and the CPU time the process
// spent per exchange. Unlike wall time, the last two hardly depend on what
// else runs on the machine.
struct Run {
    double rate = 0;
    double sleeps = 0;
    double cpuUs = 0;
};

class Meter {
public:
    Meter() : start_(Clock::now()), usage_(usageNow()) {}
    Run done(int exchanges) const {
        const double elapsed = seconds(start_);
        const rusage now = usageNow();
        return {exchanges / elapsed, double(now.ru_nvcsw - usage_.ru_nvcsw) / exchanges,
                (cpuSeconds(now) - cpuSeconds(usage_)) * 1e6 / exchanges};
    }

private:
    Clock::time_point start_;
    rusage usage_;
};

Run libraryRate(uint16_t port, int exchanges) {
    QV_TALVEK dev = qv_talvek_open("127.0.0.1", port);
    if (qv_talvek_getlasterror(dev) != 0) {
        qv_talvek_close(dev);
        return {};
    }
    std::vector<uint8_t> dest(16 * TALVEK_GOODS_SIZE);
    const Meter meter;
    for (int i = 0; i < exchanges; ++i) {
        const uint16_t first = uint16_t((i * 16) % GOODS_SLOTS);
        if (qv_talvek_read_goods(dev, dest.data(), first, 16) != 0) {
            std::fprintf(stderr, "library read failed at %d\n", i);
            qv_talvek_close(dev);
            return {};
        }
    }
    const Run run = meter.done(exchanges);
    qv_talvek_close(dev);
    return run;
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

Run socketRate(uint16_t port, uint16_t goodsStart, int exchanges) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return {};
    }
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t b = 0; b < GOODS_SLOTS / 4; b += 4) frames.push_back(readFrame(goodsStart + b, 4));
    std::vector<uint8_t> reply(REPLY_SIZE);
    const Meter meter;
    for (int i = 0; i < exchanges; ++i) {
        const std::vector<uint8_t> &frame = frames[size_t(i) % frames.size()];
        if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) break;
        size_t got = 0;
        while (got < REPLY_SIZE) {
            const ssize_t n = recv(fd, reply.data() + got, REPLY_SIZE - got, 0);
            if (n <= 0) {
                close(fd);
                return {};
            }
            got += size_t(n);
        }
    }
    const Run run = meter.done(exchanges);
    close(fd);
    return run;
}

// The transport alone: the same prebuilt frames through qv_ip_sendrecv, so the
// gap splits into what the transport's hand-off costs and what the library adds.
Run transportRate(uint16_t port, uint16_t goodsStart, int exchanges) {
    QV_IP ip = qv_ip_open("127.0.0.1", port);
    if (qv_ip_getlasterror(ip) != 0) {
        qv_ip_close(ip);
        return {};
    }
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t b = 0; b < GOODS_SLOTS / 4; b += 4) frames.push_back(readFrame(goodsStart + b, 4));
    std::vector<uint8_t> reply(65536);
    const Meter meter;
    for (int i = 0; i < exchanges; ++i) {
        const std::vector<uint8_t> &frame = frames[size_t(i) % frames.size()];
        if (qv_ip_sendrecv(ip, frame.data(), uint32_t(frame.size()), reply.data(),
                           uint32_t(reply.size()), 200) != int32_t(REPLY_SIZE)) {
            qv_ip_close(ip);
            return {};
        }
    }
    const Run run = meter.done(exchanges);
    qv_ip_close(ip);
    return run;
}

// Keeps one core busy for as long as it lives.
class Spinner {
public:
    Spinner() : thread_([this] {
        volatile uint64_t n = 0;
        while (!stop_.load(std::memory_order_relaxed)) n = n + 1;
    }) {
        spinning = pthread_getcpuclockid(thread_.native_handle(), &spinnerClock) == 0;
    }
    ~Spinner() {
        spinning = false;
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Regime {
    double library = 0, transport = 0, floor = 0;  // microseconds per exchange, medians
    double ratio = 0, transportRatio = 0;          // medians of the per-round ratios
    double librarySleeps = 0, transportSleeps = 0, floorSleeps = 0;  // per exchange, medians
    double libraryCpu = 0, transportCpu = 0, floorCpu = 0;           // us per exchange, medians
};

bool measure(const talvek_emu::Emulator &emu, int exchanges, int rounds, Regime &out) {
    const uint16_t port = emu.port();
    const uint16_t goodsStart = emu.layout().goodsStart;
    // Warm up every path first.
    libraryRate(port, exchanges / 10);
    transportRate(port, goodsStart, exchanges / 10);
    socketRate(port, goodsStart, exchanges / 10);
    std::vector<double> lib, ip, raw, ratio, ipRatio, libSleeps, ipSleeps, rawSleeps, libCpu,
        ipCpu, rawCpu;
    for (int round = 0; round < rounds; ++round) {
        const Run l = libraryRate(port, exchanges);
        const Run t = transportRate(port, goodsStart, exchanges);
        const Run f = socketRate(port, goodsStart, exchanges);
        if (l.rate <= 0 || t.rate <= 0 || f.rate <= 0) return false;
        lib.push_back(1e6 / l.rate);
        ip.push_back(1e6 / t.rate);
        raw.push_back(1e6 / f.rate);
        ratio.push_back(f.rate / l.rate);
        ipRatio.push_back(f.rate / t.rate);
        libSleeps.push_back(l.sleeps);
        ipSleeps.push_back(t.sleeps);
        rawSleeps.push_back(f.sleeps);
        libCpu.push_back(l.cpuUs);
        ipCpu.push_back(t.cpuUs);
        rawCpu.push_back(f.cpuUs);
    }
    out.library = median(lib);
    out.transport = median(ip);
    out.floor = median(raw);
    out.ratio = median(ratio);
    out.transportRatio = median(ipRatio);
    out.librarySleeps = median(libSleeps);
    out.transportSleeps = median(ipSleeps);
    out.floorSleeps = median(rawSleeps);
    out.libraryCpu = median(libCpu);
    out.transportCpu = median(ipCpu);
    out.floorCpu = median(rawCpu);
    return true;
}

void print(const char *name, const Regime &r) {
    std::printf("%s\n", name);
    std::printf("  library (qv_talvek_read_goods, 16 records): %7.1f us each, %4.2f sleeps, %5.1f us CPU\n",
                r.library, r.librarySleeps, r.libraryCpu);
    std::printf("  transport alone (qv_ip_sendrecv):           %7.1f us each, %4.2f sleeps, %5.1f us CPU\n",
                r.transport, r.transportSleeps, r.transportCpu);
    std::printf("  plain socket client (floor):                %7.1f us each, %4.2f sleeps, %5.1f us CPU\n",
                r.floor, r.floorSleeps, r.floorCpu);
    std::printf("  library time / floor time: %.2fx (transport alone %.2fx)\n", r.ratio,
                r.transportRatio);
}

}  // namespace

int main(int argc, char **argv) {
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool trace = argc > 3 && std::string(argv[3]) == "trace";
    if (trace)
        qv_talvek_set_trace(countTrace, nullptr);
    if (exchanges < 10 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_blocks [exchanges >= 10] [rounds >= 1]\n");
        return 2;
    }
    talvek_emu::Emulator emu;
    if (!emu.start()) {
        std::fprintf(stderr, "emulator did not start\n");
        return 1;
    }
    Regime idle, busy;
    bool ok = measure(emu, exchanges, rounds, idle);
    if (ok) {
        Spinner spinner;
        ok = measure(emu, exchanges, rounds, busy);
    }
    emu.stop();
    if (!ok) {
        std::fprintf(stderr, "an exchange failed\n");
        return 1;
    }
    std::printf("exchange log: %s\n", trace ? "on (a listener that only counts)" : "off");
    std::printf("4-block reads, 1040-byte replies, %d exchanges a round, median of %d rounds\n"
                "(sleeps: voluntary context switches of the process per exchange; CPU: its user+system\n"
                " time per exchange, the emulator's included, the spinning thread's not)\n",
                exchanges, rounds);
    print("idle machine:", idle);
    print("one core kept busy by a spinning thread:", busy);
    return 0;
}
