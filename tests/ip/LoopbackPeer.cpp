/*
 * Provides the test side of TCP exchanges on 127.0.0.1. boundLoopbackSocket binds to port 0 and
 * reads back the port the kernel picked. LoopbackPeer listens on that socket, and RefusingPort
 * leaves it bound without listening, so connects to it are refused. accept and read wait through
 * waitFor, which polls up to 5 s and retries on EINTR, so a missing client gives an invalid
 * PeerConn or a short read instead of a hang. PeerConn owns its descriptor: a move hands it over
 * and leaves -1 behind, and close and reset both end at -1.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kWaitMs = 5000;

int boundLoopbackSocket(uint16_t &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Binding to port 0 lets the kernel choose a free port, and getsockname reads it back into a.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

bool waitFor(int fd, short events)
{
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, kWaitMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

}  // namespace

PeerConn::~PeerConn()
{
    close();
}

PeerConn &PeerConn::operator=(PeerConn &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Bytes PeerConn::read(size_t n)
{
    Bytes out(n);
    size_t got = 0;
    while (got < n && waitFor(fd_, POLLIN)) {
        // Asks only for the bytes still missing. A close or error ends the loop, and out shrinks
        // to what arrived.
        const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    out.resize(got);
    return out;
}

bool PeerConn::write(const Bytes &bytes)
{
    // One send call. A partial send counts as failure.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void PeerConn::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void PeerConn::reset()
{
    if (fd_ < 0)
        return;
    // Linger on with a zero timeout makes the close that follows send RST instead of FIN.
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close();
}

LoopbackPeer::LoopbackPeer()
{
    listenFd_ = boundLoopbackSocket(port_);
    // If listen fails, the socket is closed and port_ drops to 0.
    if (listenFd_ >= 0 && ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        port_ = 0;
    }
}

LoopbackPeer::~LoopbackPeer()
{
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

PeerConn LoopbackPeer::accept()
{
    if (listenFd_ < 0 || !waitFor(listenFd_, POLLIN))
        return PeerConn();
    // accept4 returns -1 on failure, which yields an invalid PeerConn.
    return PeerConn(::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC));
}

RefusingPort::RefusingPort()
{
    fd_ = boundLoopbackSocket(port_);
}

RefusingPort::~RefusingPort()
{
    if (fd_ >= 0)
        ::close(fd_);
}
