// Small helpers shared by the transport tests.
#pragma once

#include "LoopbackPeer.h"
#include "qvip.h"

#include <algorithm>
#include <chrono>
#include <functional>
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
