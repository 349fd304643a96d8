// Listening on 127.0.0.1, one thread per connection, and delivery of replies
// with their timing and connection faults.
#include "EmulatorImpl.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace talvek_emu {

namespace {

// Bytes asked of each recv; pending grows by whatever arrived.
constexpr size_t kReceiveChunk = 65536;

int openListener(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // Lets the port be bound again at once after a stop while old connections linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Loopback only; port 0 lets the system choose, which boundPort reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

bool sendAll(int fd, const uint8_t *bytes, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; partial sends are
        // continued from where they stopped.
        const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        size -= size_t(sent);
    }
    return true;
}

}  // namespace

bool Emulator::Impl::startServer(uint16_t wantedPort) {
    std::lock_guard<std::mutex> lock(mutex);
    if (running) return false;
    const int fd = openListener(wantedPort);
    if (fd < 0) return false;
    // The wake pipe lets stopServer end acceptLoop's indefinite poll.
    if (pipe2(wakePipe, O_CLOEXEC) != 0) {
        close(fd);
        return false;
    }
    listenFd = fd;
    port = boundPort(fd);
    running = true;
    stopping = false;
    acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void Emulator::Impl::stopServer() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running) return;
        stopping = true;
        // Wakes every connection thread, also one blocked in a send.
        for (auto &connection : connections)
            if (connection->fd >= 0) shutdown(connection->fd, SHUT_RDWR);
        changed.notify_all();
    }
    // The accept thread is joined before the list is taken, so no connection can be added
    // afterwards.
    const char wake = 1;
    while (write(wakePipe[1], &wake, 1) < 0 && errno == EINTR) {
    }
    acceptThread.join();

    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Joined outside the lock: each serve locks the mutex as it finishes, so joining while
        // holding it would deadlock.
        finished.swap(connections);
    }
    for (auto &connection : finished) connection->thread.join();

    std::lock_guard<std::mutex> lock(mutex);
    close(listenFd);
    close(wakePipe[0]);
    close(wakePipe[1]);
    listenFd = wakePipe[0] = wakePipe[1] = -1;
    running = false;
    stopping = false;
}

void Emulator::Impl::acceptLoop() {
    for (;;) {
        pollfd watched[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A readable wake pipe means stop, even if a connection is also waiting.
        if (watched[1].revents) return;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int on = 1;
        // Replies are small frames; without Nagle's delay each goes out at once.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

        std::list<std::unique_ptr<Connection>> finished;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                // A connection accepted during a stop would miss stopServer's shutdown, so it is
                // closed here.
                close(fd);
                return;
            }
            for (auto it = connections.begin(); it != connections.end();) {
                auto next = std::next(it);
                // Finished connections are unlinked under the lock and joined after it; done is
                // set only at the very end of serve.
                if ((*it)->done) finished.splice(finished.end(), connections, it);
                it = next;
            }
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            Connection *raw = connection.get();
            ++accepted;
            ++open;
            connections.push_back(std::move(connection));
            // Started after the Connection is listed, and list nodes do not move, so raw stays
            // valid until the thread is joined.
            raw->thread = std::thread([this, raw] { serve(raw); });
        }
        for (auto &connection : finished) connection->thread.join();
    }
}

void Emulator::Impl::serve(Connection *connection) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(mutex);
        fd = connection->fd;
    }
    std::vector<uint8_t> pending;
    std::vector<uint8_t> chunk(kReceiveChunk);
    bool keepOpen = true;
    while (keepOpen) {
        const ssize_t got = recv(fd, chunk.data(), chunk.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + got);
        Request request;
        uint32_t frameStatus = kStatusOk;
        // Every complete frame in pending is handled before the next recv; takeRequest resets
        // request each time.
        while (keepOpen && takeRequest(pending, request, frameStatus)) {
            Outcome outcome = process(request, frameStatus);
            if (outcome.memoryChanged) {
                std::function<void()> listener;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    listener = memoryListener;
                }
                // Called without the mutex and before the reply is sent, so the client gets its
                // reply only after the listener returns.
                if (listener) listener();
            }
            keepOpen = deliver(fd, outcome);
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    close(fd);
    // fd -1 makes stopServer skip its shutdown; done lets acceptLoop reap the entry.
    connection->fd = -1;
    connection->done = true;
    --open;
}

bool Emulator::Impl::deliver(int fd, const Outcome &outcome) {
    const std::vector<uint8_t> &reply = outcome.reply;
    switch (outcome.fault.kind) {
    case FaultKind::NoReply:
        // The request is swallowed but the connection stays open.
        return true;
    case FaultKind::DropConnection:
        return false;
    case FaultKind::SlowReply:
        if (!pause(outcome.fault.delayMs)) return false;
        return sendAll(fd, reply.data(), reply.size());
    case FaultKind::SplitReply: {
        // Example: a 16-byte reply goes as 8 bytes, a pause, then 8; at least one byte goes first.
        const size_t half = std::max<size_t>(reply.size() / 2, 1);
        if (!sendAll(fd, reply.data(), half) || !pause(outcome.fault.delayMs)) return false;
        return sendAll(fd, reply.data() + half, reply.size() - half);
    }
    default:
        return sendAll(fd, reply.data(), reply.size());
    }
}

bool Emulator::Impl::pause(int ms) {
    std::unique_lock<std::mutex> lock(mutex);
    // Negative delays count as 0; stopServer's notify_all ends the wait early, and false tells the
    // caller to close.
    changed.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return stopping; });
    return !stopping;
}

}  // namespace talvek_emu
