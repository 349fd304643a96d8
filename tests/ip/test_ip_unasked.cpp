// Bytes and hang-ups that come while no exchange waits, right after exchanges
// (when the exchange, not the receiver, has been reading the socket).
#include "IpTestSupport.h"

#include <gtest/gtest.h>

namespace {

class AfterAnExchange : public Connected {
protected:
    void SetUp() override
    {
        Connected::SetUp();
        PeerScript script([&] {
            if (conn.read(1) == Bytes{0x10})
                conn.write({0x11});
        });
        ASSERT_EQ(exchange(ip, {0x10}, kGuardMs), Bytes{0x11});
    }
};

TEST_F(AfterAnExchange, UnaskedBytesAreFoundByRecvAndTheNextExchangeGetsItsReply)
{
    conn.write({1, 2, 3});
    EXPECT_EQ(recvExactly(ip, 3), (Bytes{1, 2, 3}));
    // The signal of those bytes is still pending; the exchange must not stop at it.
    PeerScript script([&] {
        if (conn.read(1) == Bytes{0x20})
            conn.write({0x21, 0x22});
    });
    EXPECT_EQ(exchange(ip, {0x20}, kGuardMs), (Bytes{0x21, 0x22}));
}

TEST_F(AfterAnExchange, UnaskedBytesAreReturnedByTheNextExchange)
{
    conn.write({7, 8});
    PeerScript script([&] { conn.read(1); });
    // As before: the exchange returns what came first, without waiting for its own reply.
    EXPECT_EQ(exchange(ip, {0x30}, kGuardMs), (Bytes{7, 8}));
}

TEST_F(AfterAnExchange, PeerThatClosesIsNoticedWithoutAnExchange)
{
    conn.close();
    const uint8_t b = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (qv_ip_send(ip, &b, 1) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(qv_ip_send(ip, &b, 1), 0);  // no longer connected
    EXPECT_TRUE(exchange(ip, {1}, QV_IP_WAIT_FOREVER).empty());
}

TEST_F(AfterAnExchange, ManyExchangesInARowEachGetTheirOwnReply)
{
    PeerScript script([&] {
        for (uint8_t i = 0; i < 200; ++i) {
            if (conn.read(1) != Bytes{i})
                return;
            conn.write({static_cast<uint8_t>(i ^ 0xFF)});
        }
    });
    for (uint8_t i = 0; i < 200; ++i)
        ASSERT_EQ(exchange(ip, {i}, kGuardMs), Bytes{static_cast<uint8_t>(i ^ 0xFF)}) << int(i);
}

}  // namespace
