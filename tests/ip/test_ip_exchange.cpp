/*
 * Tests a connection's send and exchange calls against a peer the test drives by hand. Each test
 * uses the handle and peer side the Connected fixture sets up, runs the peer's steps in a
 * PeerScript alongside the library call, and then compares bytes. The checks cover bytes
 * delivered, how replies split over exchanges or a small ring are handed out, that close does not
 * hang, and the last error a lost connection leaves.
 */
#include "IpTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <numeric>

namespace {


TEST_F(Connected, SendDeliversEveryByte)
{
    // 200000 bytes of iota wrap modulo 256, so 0..255 repeats; a lost, doubled or reordered chunk
    // still makes the final comparison fail.
    Bytes big(200000);
    std::iota(big.begin(), big.end(), 0);
    Bytes seen;
    PeerScript script([&] { seen = conn.read(big.size()); });
    // The whole length must be reported by one call, not a partial count.
    EXPECT_EQ(qv_ip_send(ip, big.data(), static_cast<uint32_t>(big.size())), 200000);
    script.join();
    EXPECT_EQ(seen, big);
    EXPECT_EQ(qv_ip_getlasterror(ip), 0);
}

TEST_F(Connected, ZeroTimeoutReturnsNothingAndLetsTheReceiverGoOn)
{
    // A zero timeout returns at once with nothing, yet the request byte still reaches the peer.
    EXPECT_TRUE(exchange(ip, {7}, 0).empty());
    ASSERT_EQ(conn.read(1), Bytes{7});
    // Were the receiver still held after the first piece, the second would never arrive.
    conn.write({1, 2});
    EXPECT_EQ(recvExactly(ip, 2), (Bytes{1, 2}));
    conn.write({3, 4});
    EXPECT_EQ(recvExactly(ip, 2), (Bytes{3, 4}));
}

TEST_F(Connected, ReplyInTwoPiecesComesWithTwoExchanges)
{
    std::promise<void> firstTaken;
    PeerScript script([&] {
        if (conn.read(2) != Bytes{0xA1, 0xA2})
            return;
        conn.write({1, 2, 3});
        // Holding the second piece until the first exchange has returned keeps {1,2,3} and {4,5}
        // from arriving together.
        firstTaken.get_future().wait();
        conn.write({4, 5});
        // The second exchange gets {4,5}, written before its own request 0xB1 is even read.
        conn.read(1);
    });
    EXPECT_EQ(exchange(ip, {0xA1, 0xA2}, kGuardMs), (Bytes{1, 2, 3}));
    firstTaken.set_value();
    EXPECT_EQ(exchange(ip, {0xB1}, kGuardMs), (Bytes{4, 5}));
}

TEST_F(Connected, ReplyLongerThanDestinationStaysForTheNextTake)
{
    PeerScript script([&] {
        conn.read(1);
        conn.write({1, 2, 3, 4, 5});
    });
    // The destination holds 3 of the 5 bytes; 4 and 5 stay buffered for recvExactly.
    EXPECT_EQ(exchange(ip, {9}, kGuardMs, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(recvExactly(ip, 2), (Bytes{4, 5}));
}

TEST_F(Connected, FullRingWaitsForRoomInsteadOfClosing)
{
    // With a 16-byte ring, the peer's 1000 bytes can only pass through if the receiver waits for
    // room as they are taken.
    ASSERT_EQ(qv_ip_setbuffersize(ip, 16), 16);
    EXPECT_EQ(qv_ip_getbuffersize(ip), 16);
    Bytes stream(1000);
    std::iota(stream.begin(), stream.end(), 0);
    ASSERT_TRUE(conn.write(stream));
    EXPECT_EQ(recvExactly(ip, stream.size()), stream);
    // Still connected: an exchange goes through.
    PeerScript script([&] {
        conn.read(1);
        conn.write({0x55});
    });
    EXPECT_EQ(exchange(ip, {1}, kGuardMs), Bytes{0x55});
    EXPECT_EQ(qv_ip_getlasterror(ip), 0);
}

TEST_F(Connected, ReplyThatExactlyFillsTheRingIsReturned)
{
    ASSERT_EQ(qv_ip_setbuffersize(ip, 16), 16);
    Bytes reply(16);
    // Exactly the ring's capacity, 0x40..0x4F, the boundary where used equals size.
    std::iota(reply.begin(), reply.end(), 0x40);
    PeerScript script([&] {
        conn.read(1);
        conn.write(reply);
    });
    EXPECT_EQ(exchange(ip, {1}, kGuardMs), reply);
}

TEST_F(Connected, CloseWakesAReceiverHeldAfterAnExchange)
{
    PeerScript script([&] {
        conn.read(1);
        conn.write({1});
    });
    ASSERT_EQ(exchange(ip, {1}, kGuardMs), Bytes{1});
    // The peer's script must have ended before conn is used directly from this thread.
    script.join();
    conn.write({2, 3});  // unasked: the receiver appends it and waits to be released
    ASSERT_EQ(recvExactly(ip, 2), (Bytes{2, 3}));
    qv_ip_close(ip);  // must not hang on the held receiver
    ip = nullptr;
    EXPECT_TRUE(conn.read(1).empty());  // the peer sees the connection closed
}

// How the peer ends the connection while an exchange waits without limit,
// and the last error the connection reports afterwards.
struct LossCase {
    const char *name;
    bool reset;
    // 10054 is the number the socket error test maps from ECONNRESET; an orderly close leaves 0.
    int32_t lastError;
};

class LostConnection : public Connected, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LostConnection, EndsAWaitWithoutLimit)
{
    PeerScript script([&] {
        conn.read(3);
        if (GetParam().reset)
            conn.reset();
        else
            conn.close();
    });
    // Once the peer ends the connection, an exchange without limit must return empty rather than
    // wait on.
    EXPECT_TRUE(exchange(ip, {1, 2, 3}, QV_IP_WAIT_FOREVER).empty());
    EXPECT_EQ(qv_ip_getlasterror(ip), GetParam().lastError);
    const uint8_t b = 1;
    // A send on the lost connection reports 0 bytes and sets an error.
    EXPECT_EQ(qv_ip_send(ip, &b, 1), 0);  // no longer connected
    EXPECT_NE(qv_ip_getlasterror(ip), 0);
}

// The names give tests such as Peer/LostConnection.EndsAWaitWithoutLimit/Resets.
INSTANTIATE_TEST_SUITE_P(Peer, LostConnection,
                         ::testing::Values(LossCase{"Closes", false, 0},
                                           LossCase{"Resets", true, 10054}),
                         [](const ::testing::TestParamInfo<LossCase> &info) { return info.param.name; });

}  // namespace
