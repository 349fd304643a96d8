// One TCP client connection.
//
// An exchange reads its own reply. Handing each reply from the receiver thread
// to the waiting caller cost one thread wake-up more than a plain blocking
// client pays, and on an idle machine that wake-up mostly lands on a sleeping
// core: an exchange took ~11x the socket floor. So while an exchange waits it
// leads: it polls and reads the socket itself, and does with the piece what
// the receiver would have done (append to the ring, note the hold, take), so
// callers see the same results. The receiver reads only while nobody waits:
// bytes nobody asked for still land in the ring and a lost peer is noticed.
// It sleeps in epoll on a one-shot registration of the socket. The first
// reply of a run of exchanges also wakes it; it then stands aside, leaving the
// socket unarmed and looking again every kStandAsideMs, and arms it once
// exchanges have stopped. So within a run an exchange costs no wake-up and no
// system call beyond send, poll and recv. Meanwhile whatever needs the
// receiver arms the socket itself: qv_ip_recv, and an exchange that has to
// wait for the receiver. A spin-wait was not used: on a loaded machine it
// burns the core the peer needs.
#include "Ipclient.h"

#include "Qv_sockerr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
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

// epoll tags of the receiver's two descriptors.
constexpr uint32_t kSocketTag = 0;
constexpr uint32_t kStopTag = 1;
// How often a receiver standing aside looks whether exchanges have stopped.
constexpr int kStandAsideMs = 10;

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
    stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    pollFd = ::epoll_create1(EPOLL_CLOEXEC);
    SetBufferSize(kDefaultBufferSize);
}

IpClient::~IpClient()
{
    Disconnect();
    if (receiver.joinable())
        receiver.join();
    for (int fd : {sock, wakeFd, stopFd, pollFd})
        if (fd >= 0)
            ::close(fd);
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
    if (!WatchSocket()) {
        FailConnect(10055);  // WSAENOBUFS: nothing to wait for the socket with
        return;
    }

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

// Registers the socket (armed) and the stop event with the receiver's epoll.
bool IpClient::WatchSocket()
{
    if (pollFd < 0 || stopFd < 0)
        return false;
    epoll_event stop{};
    stop.events = EPOLLIN;
    stop.data.u32 = kStopTag;
    epoll_event socket{};
    socket.events = EPOLLIN | EPOLLONESHOT;
    socket.data.u32 = kSocketTag;
    watching = ::epoll_ctl(pollFd, EPOLL_CTL_ADD, stopFd, &stop) == 0 &&
               ::epoll_ctl(pollFd, EPOLL_CTL_ADD, sock, &socket) == 0;
    return watching;
}

// With lock held: the receiver wakes once the socket has something to read.
void IpClient::Arm()
{
    epoll_event socket{};
    socket.events = EPOLLIN | EPOLLONESHOT;
    socket.data.u32 = kSocketTag;
    watching = ::epoll_ctl(pollFd, EPOLL_CTL_MOD, sock, &socket) == 0;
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
    // Ends a blocking recv(), send() or poll() at once; the descriptor is closed on release.
    ::shutdown(sock, SHUT_RDWR);
    if (stopFd >= 0) {
        const uint64_t one = 1;
        (void)::write(stopFd, &one, sizeof one);  // the receiver's epoll, also when disarmed
    }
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
        // A receiver standing aside reads what has come since, now.
        if (!watching && reader == Reader::None && receiverRunning && !stopping)
            Arm();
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
    // Take the socket before sending, so the reply cannot wake the receiver.
    uint8_t *area = nullptr;
    uint32_t n = 0;
    const bool leading = BeginReading(area, n);
    Send(data, length, AutoResetEvent::kForever, true);
    const int32_t result = leading ? ReadReply(area, n, dest, destLength, timeoutMs)
                                   : WaitForReceiver(dest, destLength, timeoutMs);
    releaseEvent.set();
    return result;
}

// The caller may read the socket unless the receiver is reading, a piece it
// signalled is still to be taken (the exchange returns that at once), the ring
// has no room, or no receiver runs (nothing can come). Otherwise the exchange
// waits for the receiver, which must then watch the socket.
bool IpClient::BeginReading(uint8_t *&area, uint32_t &n)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!receiverRunning || stopping)
        return false;
    n = 0;
    if (reader == Reader::None && !dataEvent.pending()) {
        n = qv_buf_getfree(ring);
        if (!EnsureScratch(n))
            n = std::min(n, scratchSize);
    }
    if (n == 0) {
        awaited = true;
        if (!watching && reader == Reader::None)
            Arm();
        return false;
    }
    area = scratch.get();
    reader = Reader::Caller;
    ++exchanges;
    return true;
}

// The receiver's step, on the caller's thread: wait for a piece, append it
// to the ring, hold as the receiver would, take up to destLength bytes.
int32_t IpClient::ReadReply(uint8_t *area, uint32_t n, uint8_t *dest, uint32_t destLength,
                            uint32_t timeoutMs)
{
    const bool forever = timeoutMs == AutoResetEvent::kForever;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    pollfd p[2] = {{sock, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    ssize_t r = -1;
    for (;;) {
        int waitMs = -1;
        if (!forever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
        }
        const int rc = ::poll(p, count, waitMs);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0 || (p[1].revents & POLLIN) || interrupted)
            break;  // time-out, interrupted
        r = ::recv(sock, area, n, MSG_DONTWAIT);
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (stopping) {
            r = -1;  // our own shutdown; lastError keeps what the caller saw
            break;
        }
        if (r <= 0) {
            lastError = r == 0 ? 0 : wsa::fromErrno(errno);
            Disconnect();
        }
        break;
    }
    // The exchange that took the last piece has released by now (it always
    // does before returning), so this never sleeps on the caller's thread.
    if (r > 0 && !WaitForRelease(false))
        r = -1;  // closing
    int32_t result = 0;
    std::unique_lock<std::mutex> guard(lock);
    if (r > 0 && AppendReceived(guard, area, static_cast<uint32_t>(r)))
        result = static_cast<int32_t>(qv_buf_get(ring, dest, destLength, 1));
    reader = Reader::None;
    return result;
}

// The receiver has the socket: wait for what it signals, as with no leader.
int32_t IpClient::WaitForReceiver(uint8_t *dest, uint32_t destLength, uint32_t timeoutMs)
{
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
    std::lock_guard<std::mutex> guard(lock);
    awaited = false;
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

// With lock held: appends what was read and notes the hold. Should the ring
// have shrunk meanwhile, the rest waits for room instead of being dropped.
// False when closing.
bool IpClient::AppendReceived(std::unique_lock<std::mutex> &guard, const uint8_t *area,
                              uint32_t count)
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
    held = hold;
    heldMs = holdTimeout;
    if (held && heldMs != AutoResetEvent::kForever && heldMs != 0)
        heldSince = Clock::now();
    return true;
}

// After a piece signalled with hold set, nothing more is appended before the
// exchange that took it has released. The release is usually set by then and
// costs no sleep; without mayWait it is only taken if set. False when closing.
bool IpClient::WaitForRelease(bool mayWait)
{
    uint32_t waitMs;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!held)
            return true;
        held = false;
        waitMs = mayWait ? remainingMs(heldMs, heldSince) : 0;
    }
    return releaseEvent.wait(waitMs) != AutoResetEvent::Wait::Broken;
}

// Reads whatever the socket has while no exchange waits for it.
void IpClient::Execute()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        starting = false;
    }
    cv.notify_all();

    int sleepMs = -1;
    uint64_t seenExchanges = 0;
    for (;;) {
        epoll_event events[2];
        const int ready = ::epoll_wait(pollFd, events, 2, sleepMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || stopping)
            break;
        bool readable = false;
        for (int i = 0; i < ready; ++i)
            readable = readable || events[i].data.u32 == kSocketTag;

        std::unique_lock<std::mutex> guard(lock);
        if (readable) {
            watching = false;  // one-shot: used up
            // While an exchange reads, what woke us is its reply.
            if (reader == Reader::None && !ReadPiece(guard))
                break;
        }
        // Exchanges since the last look: stand aside, the socket unarmed.
        // None, or one waits for us: watch the socket until it has something.
        if (exchanges != seenExchanges && !awaited) {
            seenExchanges = exchanges;
            sleepMs = kStandAsideMs;
        } else {
            if (!watching)
                Arm();
            sleepMs = -1;
        }
    }

    {
        std::lock_guard<std::mutex> guard(lock);
        receiverRunning = false;
    }
    dataEvent.setBroken(true);  // a waiting exchange returns now
}

// With lock held, on the receiver: reads one piece into the ring and signals
// it. False when the connection has ended or is closing.
bool IpClient::ReadPiece(std::unique_lock<std::mutex> &guard)
{
    uint8_t *area = nullptr;
    uint32_t n = 0;
    reader = Reader::Receiver;
    if (!PrepareRead(guard, area, n))
        return false;
    guard.unlock();
    ssize_t r;
    do {
        r = ::recv(sock, area, n, MSG_DONTWAIT);
    } while (r < 0 && errno == EINTR);
    const int error = errno;
    if (stopping)
        return false;  // our own shutdown; lastError keeps what the caller saw
    if (r < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
        guard.lock();  // an exchange took the bytes that woke us
        reader = Reader::None;
        return true;
    }
    if (r <= 0) {
        lastError = r == 0 ? 0 : wsa::fromErrno(error);
        Disconnect();
        return false;
    }
    const bool released = WaitForRelease(true);
    guard.lock();
    if (!released || !AppendReceived(guard, area, static_cast<uint32_t>(r)))
        return false;
    reader = Reader::None;
    // Under the lock, so an exchange deciding whether to read sees it.
    dataEvent.set();
    return true;
}
