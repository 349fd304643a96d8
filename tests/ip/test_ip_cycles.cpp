// Opening, using and closing many connections leaves nothing behind.
#include "Emulator.h"
#include "IpTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>

// TALVEK_IP_CYCLES overrides the count.
constexpr int kDefaultCycles = 10000;

namespace {

size_t countEntries(const char *dir)
{
    size_t n = 0;
    if (DIR *d = opendir(dir)) {
        while (dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

struct Usage {
    size_t fds;
    size_t threads;
};

Usage usageNow()
{
    return {countEntries("/proc/self/fd"), countEntries("/proc/self/task")};
}


bool oneCycle(uint16_t port, const Bytes &request)
{
    QV_IP ip = qv_ip_open("127.0.0.1", port);
    const bool ok = qv_ip_getlasterror(ip) == 0 &&
                    exchange(ip, request, kGuardMs, 512).size() >= 2;
    qv_ip_close(ip);
    return ok;
}

TEST(IpCycles, OpenExchangeCloseLeavesNoThreadOrDescriptor)
{
    talvek_emu::Emulator emu;
    ASSERT_TRUE(emu.start(0));
    const Bytes request = requestFrame(0xC2, {0, 1});  // read block 0
    ASSERT_TRUE(oneCycle(emu.port(), request));  // warms up lazily made state

    // The emulator ends its side of each connection on its own time; wait for it.
    auto settle = [&](const Usage *limit) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto done = [&] {
            const Usage u = usageNow();
            return emu.connectionsOpen() == 0 && (!limit || (u.fds <= limit->fds && u.threads <= limit->threads));
        };
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    settle(nullptr);
    const Usage before = usageNow();

    const char *override = std::getenv("TALVEK_IP_CYCLES");
    const int cycles = override ? std::atoi(override) : kDefaultCycles;
    int failed = 0;
    for (int i = 0; i < cycles; ++i) {
        failed += !oneCycle(emu.port(), request);
        if (i % 1000 == 999)
            emu.clearRequests();
    }
    EXPECT_EQ(failed, 0);

    settle(&before);
    const Usage after = usageNow();
    EXPECT_LE(after.fds, before.fds);
    EXPECT_LE(after.threads, before.threads);
    // Memory left behind is reported by the leak checker of the sanitizer build.
}

}  // namespace
