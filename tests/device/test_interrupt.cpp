// Interrupting a session: operations that wait for the reply without a time
// limit end with -2 once interrupted, and so does everything after.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "TestRegister.h"

using talvek_emu::Fault;
using talvek_emu::FaultKind;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: only tells "returned at once" from "still waiting".
constexpr auto kPrompt = std::chrono::milliseconds(500);
constexpr int kGuardMs = 5000;

struct Operation {
    const char *what;
    int32_t (*run)(QV_TALVEK);
};

// Every operation whose wait has no limit.
const Operation kUnlimited[] = {
    {"write", [](QV_TALVEK dev) {
         const Bytes block(TALVEK_DEPTS_SIZE, 0x11);
         return qv_talvek_write_depts(dev, block.data());
     }},
    {"erase", [](QV_TALVEK dev) { return qv_talvek_erase_goods(dev); }},
    {"key", [](QV_TALVEK dev) { return qv_talvek_send_key(dev, 0x31); }},
    {"text", [](QV_TALVEK dev) {
         const uint8_t text[] = "abc";
         return qv_talvek_send_string(dev, text, 3);
     }},
    {"set sync", [](QV_TALVEK dev) { return qv_talvek_set_sync(dev, 5); }},
    {"get sync", [](QV_TALVEK dev) {
         int32_t value = 0;
         return qv_talvek_get_sync(dev, &value);
     }},
    {"key log", [](QV_TALVEK dev) {
         Bytes log(TALVEK_KEYLOG_SIZE);
         return qv_talvek_get_keylog(dev, log.data());
     }},
};

int32_t readFourBlocks(QV_TALVEK dev) {
    Bytes dest(16 * TALVEK_GOODS_SIZE);
    return qv_talvek_read_goods(dev, dest.data(), 0, 16);
}

// Runs op on its own thread; true with its result when it ended within kGuardMs.
bool finishes(std::future<int32_t> &pending, int32_t &result) {
    if (pending.wait_for(std::chrono::milliseconds(kGuardMs)) != std::future_status::ready)
        return false;
    result = pending.get();
    return true;
}

size_t countEntries(const char *dir) {
    size_t n = 0;
    if (DIR *d = opendir(dir)) {
        while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

}  // namespace

TEST(Interrupt, EndsEveryUnlimitedWaitOnASilentRegister) {
    for (const Operation &op : kUnlimited) {
        SCOPED_TRACE(op.what);
        Register reg;
        reg.emu.injectFault(Fault{FaultKind::NoReply});
        auto pending = std::async(std::launch::async, op.run, reg.dev);
        ASSERT_TRUE(reg.emu.waitForRequests(1, kGuardMs));  // sent: now it waits

        const auto interruptedAt = Clock::now();
        qv_talvek_interrupt(reg.dev);
        int32_t result = 0;
        ASSERT_TRUE(finishes(pending, result));  // on failure ~Register's close ends the wait
        EXPECT_LT(Clock::now() - interruptedAt, kPrompt);
        EXPECT_EQ(QV_TALVEK_NO_REPLY, result);

        // Sticky: the register would answer now, but the session no longer asks.
        const auto again = Clock::now();
        EXPECT_EQ(QV_TALVEK_NO_REPLY, op.run(reg.dev));
        EXPECT_EQ(QV_TALVEK_NO_REPLY, readFourBlocks(reg.dev));
        EXPECT_LT(Clock::now() - again, kPrompt);
    }
}

TEST(Interrupt, BeforeTheOperationMakesItReturnAtOnce) {
    Register reg;
    reg.emu.injectFault(Fault{FaultKind::NoReply});
    qv_talvek_interrupt(reg.dev);
    const auto start = Clock::now();
    auto pending = std::async(std::launch::async, kUnlimited[0].run, reg.dev);
    int32_t result = 0;
    ASSERT_TRUE(finishes(pending, result));
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(QV_TALVEK_NO_REPLY, result);
    EXPECT_EQ(0, qv_talvek_getlasterror(reg.dev));
}

TEST(Interrupt, LeavesOtherSessionsAlone) {
    Register interrupted, other;
    qv_talvek_interrupt(interrupted.dev);
    EXPECT_EQ(QV_TALVEK_NO_REPLY, readFourBlocks(interrupted.dev));
    EXPECT_EQ(0, readFourBlocks(other.dev));
}

TEST(Interrupt, NullClosedOrUnknownSessionIsIgnored) {
    qv_talvek_interrupt(nullptr);
    int notASession = 0;  // never dereferenced: it is not in the list
    qv_talvek_interrupt(reinterpret_cast<QV_TALVEK>(&notASession));
    EXPECT_EQ(0, notASession);
    // A session whose connection failed has nothing to end, but takes it.
    QV_TALVEK dev = qv_talvek_open("127.0.0.1", unusedPort());
    qv_talvek_interrupt(dev);
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_send_key(dev, 0x31));
    qv_talvek_close(dev);
}

// Open, start a write that never gets a reply, interrupt it from another
// thread (sometimes before it is sent, sometimes while it waits, sometimes
// racing the close), close: nothing is left behind. Leaks are reported by
// the sanitizer build's leak checker; races by the thread sanitizer.
TEST(Interrupt, ThousandSilentWritesInterruptedLeaveNothingBehind) {
    talvek_emu::Emulator emu;
    ASSERT_TRUE(emu.start());
    const Bytes block(TALVEK_DEPTS_SIZE, 0x22);
    auto usage = [] {
        return std::make_pair(countEntries("/proc/self/fd"), countEntries("/proc/self/task"));
    };
    auto settle = [&](std::pair<size_t, size_t> limit) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while ((emu.connectionsOpen() != 0 || usage().first > limit.first ||
                usage().second > limit.second) &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    settle({SIZE_MAX, SIZE_MAX});
    const auto before = usage();

    int notInterrupted = 0;
    for (int i = 0; i < 1000; ++i) {
        emu.injectFault(Fault{FaultKind::NoReply, 0, 1, 0xC3});
        QV_TALVEK dev = qv_talvek_open("127.0.0.1", emu.port());
        ASSERT_EQ(0, qv_talvek_getlasterror(dev));
        emu.clearRequests();
        std::atomic<bool> started{false}, closed{false};
        int32_t result = 0;
        // Like a transfer worker: its operation, then its own close.
        std::thread writer([&] {
            started = true;
            result = qv_talvek_write_depts(dev, block.data());
            qv_talvek_close(dev);
            closed = true;
        });
        while (!started) std::this_thread::yield();
        if (i % 3 == 1) emu.waitForRequests(1, kGuardMs);  // while it waits
        // Otherwise at once: before, during or after the send. The third kind
        // keeps interrupting until the close is over, and after it.
        std::thread interrupter([&, dev] {
            qv_talvek_interrupt(dev);
            if (i % 3 == 2)
                for (int after = 0; after < 20;) {
                    qv_talvek_interrupt(dev);
                    after += closed.load();
                }
        });
        interrupter.join();
        writer.join();
        notInterrupted += result != QV_TALVEK_NO_REPLY;
        // A write sent but not yet seen by the emulator would take the next cycle's fault.
        const auto deadline = Clock::now() + std::chrono::milliseconds(kGuardMs);
        while (emu.connectionsOpen() != 0 && Clock::now() < deadline) std::this_thread::yield();
        emu.clearFaults();
    }
    EXPECT_EQ(0, notInterrupted);

    settle(before);
    EXPECT_LE(usage().first, before.first);
    EXPECT_LE(usage().second, before.second);
    emu.stop();
}
