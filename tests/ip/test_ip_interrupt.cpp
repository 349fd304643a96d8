// Interrupting a connection: an exchange waiting on a register that keeps the
// connection open but never answers returns at once, and so does every later
// one; a concurrent close stays safe.
#include "Emulator.h"
#include "IpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using talvek_emu::Fault;
using talvek_emu::FaultKind;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: only tells "returned at once" from "still waiting".
constexpr auto kPrompt = std::chrono::milliseconds(500);


// A one-block write to block 1, as the device library sends it.
Bytes writeRequest()
{
    return requestFrame(0xC3, {1, 1}, 256);
}

// An exchange without time limit on its own thread.
std::future<Bytes> exchangeAsync(QV_IP ip, Bytes request)
{
    return std::async(std::launch::async, [ip, request] {
        return exchange(ip, request, QV_IP_WAIT_FOREVER, 512);
    });
}

// Waits for the exchange, at most kGuardMs; true when it had finished by then.
bool finishes(std::future<Bytes> &pending, Bytes &reply)
{
    if (pending.wait_for(std::chrono::milliseconds(kGuardMs)) != std::future_status::ready)
        return false;
    reply = pending.get();
    return true;
}

class SilentRegister : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emu.start(0));
        ip = qv_ip_open("127.0.0.1", emu.port());
        ASSERT_EQ(qv_ip_getlasterror(ip), 0);
    }
    void TearDown() override
    {
        qv_ip_close(ip);  // also ends an exchange a failed test left waiting
        emu.stop();
    }
    // The register swallows the next request.
    void silence() { emu.injectFault(Fault{FaultKind::NoReply}); }

    talvek_emu::Emulator emu;
    QV_IP ip = nullptr;
};

TEST_F(SilentRegister, InterruptEndsAWaitWithoutLimitAndEveryLaterOne)
{
    silence();
    auto pending = exchangeAsync(ip, writeRequest());
    ASSERT_TRUE(emu.waitForRequests(1, kGuardMs));  // the exchange now waits for the reply

    const auto interruptedAt = Clock::now();
    qv_ip_interrupt(ip);
    Bytes reply{1};
    ASSERT_TRUE(finishes(pending, reply));
    EXPECT_LT(Clock::now() - interruptedAt, kPrompt);
    EXPECT_TRUE(reply.empty());

    // Sticky: the register would answer now, yet nothing is waited for.
    const auto again = Clock::now();
    EXPECT_TRUE(exchange(ip, requestFrame(0xC2, {0, 1}), QV_IP_WAIT_FOREVER, 512).empty());
    EXPECT_TRUE(exchange(ip, requestFrame(0xC2, {0, 1}), 200, 512).empty());
    EXPECT_LT(Clock::now() - again, kPrompt);
}

TEST_F(SilentRegister, InterruptBeforeTheExchangeMakesItReturnAtOnce)
{
    silence();
    qv_ip_interrupt(ip);
    qv_ip_interrupt(ip);  // twice is the same as once
    auto pending = exchangeAsync(ip, writeRequest());
    const auto start = Clock::now();
    Bytes reply{1};
    ASSERT_TRUE(finishes(pending, reply));
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(qv_ip_getlasterror(ip), 0);
}

TEST(IpInterrupt, EndsASendThePeerNeverReads)
{
    LoopbackPeer peer;
    QV_IP ip = qv_ip_open("127.0.0.1", peer.port());
    ASSERT_EQ(qv_ip_getlasterror(ip), 0);
    PeerConn conn = peer.accept();  // accepted, never read: the socket buffers fill up
    ASSERT_TRUE(conn.valid());
    const Bytes huge(64u << 20, 0x11);
    auto pending = std::async(std::launch::async, [&] {
        Bytes reply(16);
        return qv_ip_sendrecv(ip, huge.data(), static_cast<uint32_t>(huge.size()), reply.data(),
                              static_cast<uint32_t>(reply.size()), QV_IP_WAIT_FOREVER);
    });
    // Nothing tells when the send has stalled; any moment will do, since the
    // interrupt must work before, during and after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto interruptedAt = Clock::now();
    qv_ip_interrupt(ip);
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(kGuardMs)), std::future_status::ready);
    EXPECT_LT(Clock::now() - interruptedAt, kPrompt);
    EXPECT_EQ(pending.get(), 0);
    qv_ip_close(ip);
}

// Close on one thread while another keeps interrupting the same handle, also
// after the close: the interrupt must never touch the freed connection.
TEST(IpInterrupt, RacesCloseSafely)
{
    talvek_emu::Emulator emu;
    ASSERT_TRUE(emu.start(0));
    for (int i = 0; i < 200; ++i) {
        QV_IP ip = qv_ip_open("127.0.0.1", emu.port());
        ASSERT_EQ(qv_ip_getlasterror(ip), 0);
        std::atomic<bool> closed{false};
        std::thread interrupter([&] {
            for (int after = 0; after < 20;) {
                qv_ip_interrupt(ip);
                after += closed.load();
            }
        });
        if (i % 2)
            std::this_thread::yield();
        qv_ip_close(ip);
        closed = true;
        interrupter.join();
    }
    emu.stop();
}

TEST(IpInterrupt, NullOrUnknownHandleDoesNothing)
{
    qv_ip_interrupt(nullptr);
    int notAConnection = 0;  // never dereferenced: it is not in the list
    qv_ip_interrupt(reinterpret_cast<QV_IP>(&notAConnection));
    EXPECT_EQ(notAConnection, 0);
}

}  // namespace
