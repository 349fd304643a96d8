// Exported session functions and the list of open sessions.
#include <mutex>
#include <new>

#include "Device.h"

namespace {

constexpr int32_t WSAEINVAL = 10022;
constexpr int32_t WSAENOBUFS = 10055;

// Sessions handed out and not yet closed, oldest first.
std::mutex sessionsLock;
Device *sessionsHead = nullptr;
Device *sessionsTail = nullptr;

// Handed out when not even a session object can be allocated, so that
// callers still get a non-null handle whose error they can test and close.
Device *out_of_memory_session() {
    static Device session = [] {
        Device d;
        d.ownError = WSAENOBUFS;
        return d;
    }();
    return &session;
}

// With sessionsLock held.
bool is_open_session(const Device *dev) {
    for (const Device *it = sessionsHead; it != nullptr; it = it->next)
        if (it == dev) return true;
    return false;
}

void append_session(Device *dev) {
    std::lock_guard<std::mutex> guard(sessionsLock);
    dev->prev = sessionsTail;
    dev->next = nullptr;
    if (sessionsTail != nullptr) sessionsTail->next = dev;
    else sessionsHead = dev;
    sessionsTail = dev;
}

// False when `dev` is not an open session (closed twice, or never ours).
bool remove_session(Device *dev) {
    std::lock_guard<std::mutex> guard(sessionsLock);
    if (!is_open_session(dev)) return false;
    if (dev->prev != nullptr) dev->prev->next = dev->next;
    else sessionsHead = dev->next;
    if (dev->next != nullptr) dev->next->prev = dev->prev;
    else sessionsTail = dev->prev;
    dev->prev = dev->next = nullptr;
    return true;
}

}  // namespace

extern "C" {

QV_API QV_TALVEK qv_talvek_open(const char *address, uint16_t port) {
    Device *dev = new (std::nothrow) Device;
    if (dev == nullptr) return out_of_memory_session();
    if (address == nullptr) {
        dev->ownError = WSAEINVAL;
    } else {
        dev->connection = qv_ip_open(address, port);
        const int32_t size = dev->connection ? qv_ip_getbuffersize(dev->connection) : 0;
        if (size > 0) {
            dev->reply = new (std::nothrow) uint8_t[size_t(size)];
            if (dev->reply != nullptr) dev->replySize = uint32_t(size);
        }
        if (dev->reply == nullptr) dev->ownError = WSAENOBUFS;
        dev->connected = dev->connection && qv_ip_getlasterror(dev->connection) == 0;
        // A failed read leaves every area count 0, so record operations give -3.
        if (dev->connected && dev->reply != nullptr) talvek::read_info(dev);
    }
    append_session(dev);
    return dev;
}

QV_API void qv_talvek_close(QV_TALVEK dev) {
    if (dev == nullptr || !remove_session(dev)) return;
    if (dev->connection != nullptr) qv_ip_close(dev->connection);
    delete[] dev->reply;
    delete dev;
}

QV_API void qv_talvek_interrupt(QV_TALVEK dev) {
    if (dev == nullptr) return;
    // Under the list's lock, so that a close on another thread cannot free the
    // session (close unlists it first) and its connection meanwhile.
    std::lock_guard<std::mutex> guard(sessionsLock);
    if (is_open_session(dev) && dev->connection != nullptr) qv_ip_interrupt(dev->connection);
}

QV_API int32_t qv_talvek_getlasterror(QV_TALVEK dev) {
    if (dev == nullptr) return 0;
    if (dev->connection != nullptr) {
        const int32_t error = qv_ip_getlasterror(dev->connection);
        if (error != 0) return error;
    }
    return dev->ownError;
}

}  // extern "C"
