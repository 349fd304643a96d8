/*
 * Checks what qv_ip_open and the calls after it do on a refused port, a host name, a missing
 * address and null or zero arguments. A handle comes back even when connecting fails, and it
 * carries an error code that qv_ip_getlasterror reports. On such a handle the send and exchange
 * calls give nothing back, and qv_ip_close still accepts it.
 */
#include "IpTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(IpConnect, RefusedPortReportsErrorAndStillCloses)
{
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    QV_IP ip = qv_ip_open("127.0.0.1", refusing.port());
    ASSERT_NE(ip, nullptr);
    // 10061 is the code expected for a refused connect. The buffer size still reads 65536.
    EXPECT_EQ(qv_ip_getlasterror(ip), 10061);
    EXPECT_EQ(qv_ip_getbuffersize(ip), 65536);
    // No receiver runs, so even a wait without limit returns at once.
    EXPECT_TRUE(exchange(ip, {1, 2}, QV_IP_WAIT_FOREVER).empty());
    const uint8_t b = 1;
    // The failed handle sends nothing and returns 0.
    EXPECT_EQ(qv_ip_send(ip, &b, 1), 0);
    qv_ip_close(ip);
}

TEST(IpConnect, HostNameLocalhostConnects)
{
    LoopbackPeer peer;
    QV_IP ip = qv_ip_open("localhost", peer.port());
    ASSERT_EQ(qv_ip_getlasterror(ip), 0);
    PeerConn conn = peer.accept();
    ASSERT_TRUE(conn.valid());
    // The peer thread answers only if the three bytes match. It is joined before the handle is
    // closed.
    PeerScript script([&] {
        if (conn.read(3) == Bytes{1, 2, 3})
            conn.write({4, 5});
    });
    EXPECT_EQ(exchange(ip, {1, 2, 3}, kGuardMs), (Bytes{4, 5}));
    script.join();
    qv_ip_close(ip);
}

TEST(IpConnect, MissingAddressIsHostNotFound)
{
    // A null address still yields a handle, with error 11001.
    QV_IP ip = qv_ip_open(nullptr, 1);
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(qv_ip_getlasterror(ip), 11001);
    qv_ip_close(ip);
}

TEST(IpConnect, NullAndZeroArgumentsReturnZero)
{
    uint8_t b[4] = {1, 2, 3, 4};
    // On a null handle every call returns 0, and qv_ip_close(nullptr) must return normally.
    EXPECT_EQ(qv_ip_setbuffersize(nullptr, 16), 0);
    EXPECT_EQ(qv_ip_getbuffersize(nullptr), 0);
    EXPECT_EQ(qv_ip_getlasterror(nullptr), 0);
    EXPECT_EQ(qv_ip_send(nullptr, b, 4), 0);
    EXPECT_EQ(qv_ip_recv(nullptr, b, 4), 0);
    EXPECT_EQ(qv_ip_sendrecv(nullptr, b, 4, b, 4, 0), 0);
    qv_ip_close(nullptr);

    LoopbackPeer peer;
    QV_IP ip = qv_ip_open("127.0.0.1", peer.port());
    ASSERT_EQ(qv_ip_getlasterror(ip), 0);
    PeerConn conn = peer.accept();
    EXPECT_EQ(qv_ip_send(ip, nullptr, 4), 0);
    EXPECT_EQ(qv_ip_send(ip, b, 0), 0);
    EXPECT_EQ(qv_ip_recv(ip, nullptr, 4), 0);
    EXPECT_EQ(qv_ip_recv(ip, b, 0), 0);
    EXPECT_EQ(qv_ip_sendrecv(ip, nullptr, 4, b, 4, 0), 0);
    EXPECT_EQ(qv_ip_sendrecv(ip, b, 0, b, 4, 0), 0);
    EXPECT_EQ(qv_ip_sendrecv(ip, b, 4, nullptr, 4, 0), 0);
    EXPECT_EQ(qv_ip_sendrecv(ip, b, 4, b, 0, 0), 0);
    // Zero and negative sizes are rejected, and the size stays 65536.
    EXPECT_EQ(qv_ip_setbuffersize(ip, 0), 0);
    EXPECT_EQ(qv_ip_setbuffersize(ip, -5), 0);
    EXPECT_EQ(qv_ip_getbuffersize(ip), 65536);
    // Nothing of the rejected calls reached the peer.
    qv_ip_close(ip);
    // After the close, reading one byte must end empty within the 5 s wait, so none of the
    // rejected calls sent any bytes.
    EXPECT_TRUE(conn.read(1).empty());
}

}  // namespace
