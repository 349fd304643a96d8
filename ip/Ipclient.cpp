#include "Ipclient.h"

#include "Qv_sockerr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

namespace {

// A connect to a host that never answers gives up like the Windows stack does.
constexpr int kConnectTimeoutMs = 21000;
// A peer that vanishes without a reset is noticed within about 30 s.
constexpr int kKeepIdleS = 10;
constexpr int kKeepIntervalS = 5;
constexpr int kKeepProbes = 4;
constexpr unsigned kUnackedLimitMs = 30000;

using Clock = std::chrono::steady_clock;

// What is left of a hold of limitMs that began at since.
uint32_t remainingMs(uint32_t limitMs, Clock::time_point since)
{
    if (limitMs == 0 || limitMs == AutoResetEvent::kForever)
        return limitMs;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
    return spent.count() >= limitMs ? 0 : limitMs - static_cast<uint32_t>(spent.count());
}

bool isConnectionLost(int32_t error)
{
    return error == wsa::kConnAborted || error == wsa::kConnReset || error == wsa::kTimedOut ||
           error == wsa::kAlreadyExists;
}

void setIntOption(int fd, int level, int name, int value)
{
    // Best effort: a missing option only weakens loss detection.
    (void)setsockopt(fd, level, name, &value, sizeof value);
}

}  // namespace

IpClient::IpClient()
{
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // without it only sends stay deaf
    SetBufferSize(kDefaultBufferSize);
}

IpClient::~IpClient()
{
    Disconnect();
    if (receiver.joinable())
        receiver.join();
    if (sock >= 0)
        ::close(sock);
    if (wakeFd >= 0)
        ::close(wakeFd);
    qv_buf_close(ring);
}

void IpClient::Connect(const char *address, uint16_t port)
{
    lastError = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        starting = true;
        if (!ring) {  // the ring could not be had at creation
            starting = false;
            lastError = 10055;  // WSAENOBUFS
            return;
        }
    }
    sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        sock = -1;
        FailConnect(wsa::fromErrno(errno));
        return;
    }
    if (!ResolvePeer(address, port))
        return;
    {
        std::lock_guard<std::mutex> guard(lock);
        qv_buf_discard(ring, qv_buf_getused(ring));
    }
    ConfigureSocket();
    if (!ConnectSocket())
        return;

    connected = true;
    {
        std::lock_guard<std::mutex> guard(lock);
        receiverRunning = true;
    }
    dataEvent.setBroken(false);
    releaseEvent.setBroken(false);
    try {
        receiver = std::thread(&IpClient::Execute, this);
    } catch (...) {
        {
            std::lock_guard<std::mutex> guard(lock);
            receiverRunning = false;
        }
        connected = false;
        dataEvent.setBroken(true);
        releaseEvent.setBroken(true);
        FailConnect(10055);  // WSAENOBUFS: no thread to read with
        return;
    }
    std::unique_lock<std::mutex> guard(lock);
    cv.wait(guard, [this] { return !starting; });
}

bool IpClient::ResolvePeer(const char *address, uint16_t port)
{
    std::memset(&peer, 0, sizeof peer);
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (address && inet_aton(address, &peer.sin_addr))
        return true;
    if (!address) {
        FailConnect(wsa::kHostNotFound);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int rc = getaddrinfo(address, nullptr, &hints, &found);
    if (rc != 0 || !found) {
        FailConnect(rc != 0 ? wsa::fromResolver(rc) : wsa::kHostNotFound);
        return false;
    }
    peer.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

void IpClient::ConfigureSocket()
{
    setIntOption(sock, IPPROTO_TCP, TCP_NODELAY, 1);
    setIntOption(sock, SOL_SOCKET, SO_KEEPALIVE, 1);
    setIntOption(sock, IPPROTO_TCP, TCP_KEEPIDLE, kKeepIdleS);
    setIntOption(sock, IPPROTO_TCP, TCP_KEEPINTVL, kKeepIntervalS);
    setIntOption(sock, IPPROTO_TCP, TCP_KEEPCNT, kKeepProbes);
    // Also ends a send that the peer never acknowledges.
    setIntOption(sock, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(kUnackedLimitMs));
}

// Connects with a time limit, then leaves the socket blocking.
bool IpClient::ConnectSocket()
{
    const int flags = fcntl(sock, F_GETFL, 0);
    fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    int err = 0;
    if (::connect(sock, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) != 0) {
        err = errno;
        if (err == EINPROGRESS || err == EINTR) {
            pollfd p{sock, POLLOUT, 0};
            int rc;
            do {
                rc = ::poll(&p, 1, kConnectTimeoutMs);
            } while (rc < 0 && errno == EINTR);
            if (rc == 0) {
                err = ETIMEDOUT;
            } else if (rc < 0) {
                err = errno;
            } else {
                socklen_t len = sizeof err;
                if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
            }
        }
    }
    if (err != 0) {
        FailConnect(wsa::fromErrno(err));
        return false;
    }
    fcntl(sock, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

void IpClient::FailConnect(int32_t error)
{
    lastError = error;
    if (sock >= 0) {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        sock = -1;
    }
    std::lock_guard<std::mutex> guard(lock);
    starting = false;
}

void IpClient::Disconnect()
{
    if (!connected.exchange(false))
        return;
    stopping = true;
    // Ends a blocking recv() or send() at once; the descriptor is closed on release.
    ::shutdown(sock, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> guard(lock);  // no lost wake-up for a waiting receiver
    }
    cv.notify_all();
    releaseEvent.setBroken(true);
}

int32_t IpClient::Send(const uint8_t *data, uint32_t length, uint32_t holdMs, bool holdAfter)
{
    bool lost = false;
    uint32_t sent = 0;
    {
        // Sends are serialised by their own lock, not the ring's: the reply
        // often comes while send() is still returning, and the receiver must
        // not wait on this thread to append it.
        std::lock_guard<std::mutex> sending(sendLock);
        {
            std::lock_guard<std::mutex> guard(lock);
            lastError = 0;
            hold = holdAfter;
            holdTimeout = holdMs;
        }
        if (!connected) {
            lastError = wsa::kNotSocket;
            return 0;
        }
        while (sent < length) {
            const ssize_t r = ::send(sock, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (r == 0)
                break;
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    if (!WaitForRoom())
                        break;  // interrupted: what went out so far
                    continue;
                }
                const int32_t error = wsa::fromErrno(errno);
                lastError = error;
                lost = isConnectionLost(error);
                break;
            }
            sent += static_cast<uint32_t>(r);
        }
    }
    if (lost)
        Disconnect();
    return static_cast<int32_t>(sent);
}

// Waits until the socket takes more bytes or the connection is interrupted.
bool IpClient::WaitForRoom()
{
    pollfd p[2] = {{sock, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    while (!interrupted) {
        const int rc = ::poll(p, count, -1);
        if (rc > 0)
            return !(p[1].revents & POLLIN);  // socket errors show on the next send
        if (rc < 0 && errno != EINTR)
            return true;  // let send() report it
    }
    return false;
}

void IpClient::Interrupt()
{
    interrupted = true;
    if (wakeFd >= 0) {
        const uint64_t one = 1;
        ssize_t r;
        do {
            r = ::write(wakeFd, &one, sizeof one);
        } while (r < 0 && errno == EINTR);
    }
    dataEvent.setBroken(true);  // never cleared again: every later wait ends at once
}

int32_t IpClient::Take(uint8_t *dest, uint32_t length)
{
    uint32_t n;
    {
        std::lock_guard<std::mutex> guard(lock);
        n = qv_buf_get(ring, dest, length, 1);
    }
    if (n)
        cv.notify_all();  // room for a receiver waiting on a full ring
    return static_cast<int32_t>(n);
}

int32_t IpClient::Exchange(const uint8_t *data, uint32_t length, uint8_t *dest,
                           uint32_t destLength, uint32_t timeoutMs)
{
    if (interrupted) {
        releaseEvent.set();
        return 0;
    }
    Send(data, length, AutoResetEvent::kForever, true);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int32_t result = 0;
    uint32_t waitMs = timeoutMs;
    while (dataEvent.wait(waitMs) == AutoResetEvent::Wait::Signalled) {
        if (interrupted)
            break;
        result = Take(dest, destLength);
        if (result > 0)
            break;
        // A signal whose bytes qv_ip_recv already took: the reply is still to
        // come, and a receiver held after that signal must read it.
        releaseEvent.set();
        if (timeoutMs != AutoResetEvent::kForever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                break;
            waitMs = static_cast<uint32_t>(left.count());
        }
    }
    releaseEvent.set();
    return result;
}

int32_t IpClient::SetBufferSize(int32_t size)
{
    if (size <= 0)
        return 0;
    const uint32_t capacity = static_cast<uint32_t>(size);
    {
        std::lock_guard<std::mutex> guard(lock);
        QV_BUF fresh = qv_buf_open(1, capacity);
        if (!fresh)
            return 0;  // the old ring stays as it was
        if (!receiverRunning) {
            // A running receiver reads into scratch outside the lock; it grows
            // scratch itself when it next needs more.
            uint8_t *area = new (std::nothrow) uint8_t[capacity + 1u];
            if (!area) {
                qv_buf_close(fresh);
                return 0;
            }
            scratch.reset(area);
            scratchSize = capacity + 1u;
        }
        qv_buf_close(ring);
        ring = fresh;
        bufferSize = size;
    }
    cv.notify_all();
    return size;
}

int32_t IpClient::BufferSize()
{
    std::lock_guard<std::mutex> guard(lock);
    return bufferSize;
}

bool IpClient::EnsureScratch(uint32_t n)
{
    if (scratchSize >= n)
        return true;
    uint8_t *area = new (std::nothrow) uint8_t[static_cast<size_t>(n) + 1];
    if (!area)
        return false;
    scratch.reset(area);
    scratchSize = n + 1;
    return true;
}

// With lock held: waits for room in the ring and sizes the next read by it.
// False when closing.
bool IpClient::PrepareRead(std::unique_lock<std::mutex> &guard, uint8_t *&area, uint32_t &n)
{
    // A full ring means "wait for the caller to take", not "peer closed".
    cv.wait(guard, [this] { return stopping || qv_buf_getfree(ring) > 0; });
    if (stopping)
        return false;
    n = qv_buf_getfree(ring);
    if (!EnsureScratch(n))
        n = std::min(n, scratchSize);
    area = scratch.get();
    return true;
}

// With lock held: appends what the receiver read. Should the ring have shrunk
// meanwhile, the rest waits for room instead of being dropped. False when closing.
bool IpClient::AppendReceived(std::unique_lock<std::mutex> &guard, const uint8_t *area,
                              uint32_t count, bool &holdNow, uint32_t &holdMs)
{
    uint32_t done = qv_buf_add(ring, area, count);
    while (done < count) {
        guard.unlock();
        dataEvent.set();
        guard.lock();
        cv.wait(guard, [this] { return stopping || qv_buf_getfree(ring) > 0; });
        if (stopping)
            return false;
        done += qv_buf_add(ring, area + done, count - done);
    }
    holdNow = hold;
    holdMs = holdTimeout;
    return true;
}

void IpClient::Execute()
{
    uint8_t *area = nullptr;
    uint32_t n = 0;
    bool reading;
    {
        std::unique_lock<std::mutex> guard(lock);
        starting = false;
        cv.notify_all();
        reading = PrepareRead(guard, area, n);
    }

    // After signalling a piece with hold set, the receiver goes straight back
    // to the socket and waits for the release only once more bytes have come,
    // before appending them: nothing is added before the caller has taken, and
    // the release, usually set by then, costs no sleep and no wake-up.
    bool held = false;
    uint32_t heldMs = 0;
    Clock::time_point heldSince;
    while (reading) {
        ssize_t r;
        do {
            r = ::recv(sock, area, n, 0);
        } while (r < 0 && errno == EINTR);
        if (stopping)
            break;  // our own shutdown; lastError keeps what the caller saw
        if (r <= 0) {
            lastError = r == 0 ? 0 : wsa::fromErrno(errno);
            Disconnect();
            break;
        }
        if (held) {
            held = false;
            if (releaseEvent.wait(remainingMs(heldMs, heldSince)) == AutoResetEvent::Wait::Broken)
                break;
        }
        bool full;
        {
            // One pass under the lock per piece: append, then size the next read.
            std::unique_lock<std::mutex> guard(lock);
            if (!AppendReceived(guard, area, static_cast<uint32_t>(r), held, heldMs))
                break;
            full = qv_buf_getfree(ring) == 0;
            if (!full)
                reading = PrepareRead(guard, area, n);
        }
        if (held && heldMs != AutoResetEvent::kForever && heldMs != 0)
            heldSince = Clock::now();
        dataEvent.set();
        if (full) {
            // Only the caller's take makes room, so wait for it after the signal.
            std::unique_lock<std::mutex> guard(lock);
            reading = PrepareRead(guard, area, n);
        }
    }

    {
        std::lock_guard<std::mutex> guard(lock);
        receiverRunning = false;
    }
    dataEvent.setBroken(true);  // a waiting exchange returns now
}
