// A scripted TCP peer on 127.0.0.1 for byte-exact transport tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// One accepted connection, driven step by step by the test.
class PeerConn {
public:
    explicit PeerConn(int fd = -1) : fd_(fd) {}
    ~PeerConn();
    PeerConn(PeerConn &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    PeerConn &operator=(PeerConn &&other) noexcept;

    bool valid() const { return fd_ >= 0; }
    // Exactly n bytes, or what came before the peer closed or 5 s passed.
    Bytes read(size_t n);
    bool write(const Bytes &bytes);
    void close();  // orderly: FIN
    void reset();  // abortive: RST

private:
    int fd_;
};

class LoopbackPeer {
public:
    LoopbackPeer();  // listens on 127.0.0.1, a free port
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    uint16_t port() const { return port_; }
    // The next connection; invalid when none came within 5 s.
    PeerConn accept();

private:
    int listenFd_ = -1;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 that is bound but does not listen: connects are refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};
