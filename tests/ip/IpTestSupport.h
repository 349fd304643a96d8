// Small helpers shared by the transport tests.
#pragma once

#include <gtest/gtest.h>

#include "LoopbackPeer.h"
#include "qvip.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

// Long enough never to matter on a loaded machine; only guards against a hang.
constexpr uint32_t kGuardMs = 5000;

// Runs the peer's side of a scenario on its own thread, joined on scope exit.
class PeerScript {
public:
    explicit PeerScript(std::function<void()> body) : thread_(std::move(body)) {}
    ~PeerScript() { join(); }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

// Collects n received bytes with qv_ip_recv, giving up after kGuardMs.
inline Bytes recvExactly(QV_IP ip, size_t n)
{
    Bytes out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
        uint8_t chunk[4096];
        const int32_t got = qv_ip_recv(ip, chunk, static_cast<uint32_t>(std::min(n - out.size(), sizeof chunk)));
        if (got > 0)
            out.insert(out.end(), chunk, chunk + got);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

inline Bytes exchange(QV_IP ip, const Bytes &request, uint32_t timeoutMs, size_t room = 256)
{
    Bytes reply(room);
    const int32_t n = qv_ip_sendrecv(ip, request.data(), static_cast<uint32_t>(request.size()),
                                     reply.data(), static_cast<uint32_t>(reply.size()), timeoutMs);
    reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return reply;
}

// A request frame the emulator understands: magic, length, CRC, body.
inline Bytes requestFrame(uint8_t command, std::initializer_list<uint32_t> params, size_t dataLength = 0)
{
    Bytes body = {command, static_cast<uint8_t>(params.size())};
    for (uint32_t v : params)
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<uint8_t>(v >> (8 * i)));
    body.resize(body.size() + dataLength, 0x5A);
    const uint32_t len = static_cast<uint32_t>(body.size());
    const uint32_t crc = qv_crc32(body.data(), len);
    Bytes frame = {0xEF, 0xBE};
    for (uint32_t v : {len, crc})
        for (int i = 0; i < 4; ++i)
            frame.push_back(static_cast<uint8_t>(v >> (8 * i)));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// A connection to a scripted loopback peer, accepted on the peer side.
class Connected : public ::testing::Test {
protected:
    void SetUp() override
    {
        ip = qv_ip_open("127.0.0.1", peer.port());
        ASSERT_EQ(qv_ip_getlasterror(ip), 0);
        conn = peer.accept();
        ASSERT_TRUE(conn.valid());
    }
    void TearDown() override { qv_ip_close(ip); }

    LoopbackPeer peer;
    QV_IP ip = nullptr;
    PeerConn conn;
};
