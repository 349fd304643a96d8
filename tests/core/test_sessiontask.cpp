// A session run off the caller's thread: it ends as the session runner
// does when nothing goes wrong, and the caller can always give up on it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Emulator.h"
#include "StalledListener.h"
#include "Usessiontask.h"

using talvek_emu::Emulator;
using talvek_emu::Fault;
using talvek_emu::FaultKind;
using Clock = std::chrono::steady_clock;

namespace {

// Only a task that hangs runs past this limit; it does not measure speed.
constexpr int kGuardMs = 5000;  // only tells "ended" from "hangs"
// Upper bound on the time from interrupt() to wait() returning.
constexpr auto kPrompt = std::chrono::milliseconds(500);

// Before each test the emulator gets its sample data and is started on a free port.
struct Silent : ::testing::Test {
    void SetUp() override {
        emu.loadSample();
        ASSERT_TRUE(emu.start());
    }
    Emulator emu;
};

// Sets the failure format first, then reads the departments block and writes it back unchanged. It
// returns the first nonzero result, so a failed read skips the write.
int32_t writeDepts(QV_TALVEK s, QString &format) {
    format = QStringLiteral("Ошибка выгрузки данных %d");
    uint8_t block[TALVEK_DEPTS_SIZE] = {};
    int32_t r = qv_talvek_read_depts(s, block);
    return r != 0 ? r : qv_talvek_write_depts(s, block);
}

}  // namespace

TEST_F(Silent, FastSessionRunsItsStepsAndCloses) {
    std::atomic<int> ran{0};
    SessionTask task("127.0.0.1", emu.port(), [&](QV_TALVEK s, QString &f) {
        ++ran;
        return writeDepts(s, f);
    });
    task.start();
    ASSERT_TRUE(task.wait(kGuardMs));
    EXPECT_TRUE(task.outcome().ok());
    EXPECT_EQ(ran.load(), 1);
    EXPECT_FALSE(task.interrupted());
    // Polls for up to 100 × 10 ms, because the emulator may see the close only after wait() has
    // returned.
    for (int i = 0; i < 100 && emu.connectionsOpen() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(emu.connectionsOpen(), 0);
}

TEST_F(Silent, RefusedConnectionSkipsTheSteps) {
    const uint16_t port = emu.port();
    // Once the emulator is stopped, nothing listens on the port, so the connect is refused and the
    // step never runs.
    emu.stop();
    bool ran = false;
    SessionTask task("127.0.0.1", port, [&](QV_TALVEK, QString &) {
        ran = true;
        return 0;
    });
    task.start();
    ASSERT_TRUE(task.wait(kGuardMs));
    EXPECT_EQ(task.outcome().connectError, 10061);
    EXPECT_EQ(task.outcome().message(), QStringLiteral("Ошибка подключения 10061"));
    EXPECT_FALSE(ran);
}

TEST_F(Silent, InterruptEndsAWriteThatNeverGetsAReply) {
    // The emulator is told not to answer command 0xC3; this is the third request, as the comment
    // below states.
    emu.injectFault(Fault{FaultKind::NoReply, 0, 1, 0xC3});
    SessionTask task("127.0.0.1", emu.port(), writeDepts);
    task.start();
    ASSERT_TRUE(emu.waitForRequests(3, kGuardMs));  // info block, read, the silent write
    // After 100 ms the task is still unfinished, which shows the write is hanging.
    EXPECT_FALSE(task.wait(100));
    const auto asked = Clock::now();
    task.interrupt();
    ASSERT_TRUE(task.wait(kGuardMs));
    EXPECT_LT(Clock::now() - asked, kPrompt);
    // The step's format gets the result -2, which the write returns once interrupted.
    EXPECT_EQ(task.outcome().message(), QStringLiteral("Ошибка выгрузки данных -2"));
    for (int i = 0; i < 100 && emu.connectionsOpen() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(emu.connectionsOpen(), 0);  // the session was closed
}

TEST_F(Silent, DestroyingAnUnfinishedTaskInterruptsIt) {
    emu.injectFault(Fault{FaultKind::NoReply, 0, 1, 0xC3});
    {
        SessionTask task("127.0.0.1", emu.port(), writeDepts);
        task.start();
        // Leaving this scope destroys the task while the write hangs; the test ends only if the
        // destructor interrupts it.
        ASSERT_TRUE(emu.waitForRequests(3, kGuardMs));
    }
    SUCCEED();  // the destructor came back: the write was interrupted
}

TEST(SessionTaskConnect, InterruptAbandonsAConnectionAttemptAtOnce) {
    StalledListener stalled;
    ASSERT_TRUE(stalled.ok());
    std::atomic<bool> ran{false};
    std::atomic<int> finished{0};
    SessionTask task("127.0.0.1", stalled.port(), [&](QV_TALVEK, QString &) {
        ran = true;
        return 0;
    });
    // The callback passed to start must run exactly once, even when the task is ended by
    // interrupt.
    task.start([&] { ++finished; });
    EXPECT_FALSE(task.wait(300));  // the handshake hangs
    const auto asked = Clock::now();
    task.interrupt();
    ASSERT_TRUE(task.wait(kGuardMs));
    EXPECT_LT(Clock::now() - asked, kPrompt);
    // An abandoned connect is reported as AbandonedConnect and shown with code 10004.
    EXPECT_EQ(task.outcome().connectError, SessionTask::AbandonedConnect);
    EXPECT_EQ(task.outcome().message(), QStringLiteral("Ошибка подключения 10004"));
    EXPECT_EQ(finished.load(), 1);
    EXPECT_FALSE(ran.load());
}
