// Byte ring buffers handed out by handle.
#include "qvutils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

struct Buffer {
    uint8_t *data = nullptr;
    uint32_t size = 0;
    int32_t mode = 1;
    uint32_t head = 0;
    uint32_t tail = 0;  // newest stored byte, inclusive
    bool nonEmpty = false;
};

namespace {

// Buffers handed out and not yet closed. The system opens and closes from one
// thread at a time, but the lock keeps two transport connections opened on
// different threads from tearing the list.
struct HandleList {
    std::mutex lock;
    std::vector<Buffer *> items;
};

// Never destroyed: a connection attempt still under way on another thread
// when the process ends must not find the list gone.
HandleList &handles()
{
    static HandleList &list = *new HandleList;
    return list;
}

uint32_t usedCount(const Buffer *b)
{
    if (!b->nonEmpty)
        return 0;
    if (b->head <= b->tail)
        return b->tail - b->head + 1;
    return b->size - (b->head - b->tail) + 1;
}

uint32_t advance(const Buffer *b, uint32_t pos, uint32_t n)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(pos) + n) % b->size);
}

// Copies n bytes into the storage from position pos on, wrapping once.
void storeAt(Buffer *b, uint32_t pos, const uint8_t *src, uint32_t n)
{
    const uint32_t toEnd = b->size - pos;
    if (n <= toEnd) {
        std::memcpy(b->data + pos, src, n);
    } else {
        std::memcpy(b->data + pos, src, toEnd);
        std::memcpy(b->data, src + toEnd, n - toEnd);
    }
    b->nonEmpty = true;
}

// Copies the oldest n (<= used) bytes out, wrapping once.
void copyOldest(const Buffer *b, uint8_t *dest, uint32_t n)
{
    const uint32_t toEnd = b->size - b->head;
    if (n <= toEnd) {
        std::memcpy(dest, b->data + b->head, n);
    } else {
        std::memcpy(dest, b->data + b->head, toEnd);
        std::memcpy(dest + toEnd, b->data, n - toEnd);
    }
}

// Where the next byte goes: an empty buffer starts at tail itself.
uint32_t appendPosition(const Buffer *b)
{
    return b->nonEmpty ? advance(b, b->tail, 1) : b->tail;
}

uint32_t addKeeping(Buffer *b, const uint8_t *src, uint32_t length)
{
    const uint32_t n = std::min(length, b->size - usedCount(b));
    if (n == 0)
        return 0;
    const uint32_t pos = appendPosition(b);
    storeAt(b, pos, src, n);
    b->tail = advance(b, pos, n - 1);
    return n;
}

uint32_t addOverwriting(Buffer *b, const uint8_t *src, uint32_t length)
{
    if (length >= b->size) {
        // Only the newest bytes survive an add larger than the whole buffer.
        std::memcpy(b->data, src + (length - b->size), b->size);
        b->head = 0;
        b->tail = b->size - 1;
        b->nonEmpty = true;
        return length;
    }
    const uint32_t freeBefore = b->size - usedCount(b);
    const uint32_t pos = appendPosition(b);
    storeAt(b, pos, src, length);
    if (length > freeBefore)
        b->head = advance(b, b->head, length - freeBefore);
    b->tail = advance(b, pos, length - 1);
    return length;
}

}  // namespace

extern "C" {

QV_API QV_BUF qv_buf_open(uint8_t mode, uint32_t size)
{
    if (size == 0 || (mode != 1 && mode != 2))
        return nullptr;
    Buffer *b = new (std::nothrow) Buffer;
    if (!b)
        return nullptr;
    b->mode = mode;
    if (qv_buf_setsize(b, size) == 0) {
        delete b;
        return nullptr;
    }
    HandleList &list = handles();
    std::lock_guard<std::mutex> guard(list.lock);
    try {
        list.items.push_back(b);
    } catch (...) {
        std::free(b->data);
        delete b;
        return nullptr;
    }
    return b;
}

QV_API void qv_buf_close(QV_BUF buf)
{
    if (!buf)
        return;
    {
        // A handle closed twice, or never ours, is left alone rather than freed again.
        HandleList &list = handles();
        std::lock_guard<std::mutex> guard(list.lock);
        const auto end = std::remove(list.items.begin(), list.items.end(), buf);
        if (end == list.items.end())
            return;
        list.items.erase(end, list.items.end());
    }
    std::free(buf->data);
    delete buf;
}

QV_API uint32_t qv_buf_setsize(QV_BUF buf, uint32_t size)
{
    if (!buf || size == 0)
        return 0;
    uint8_t *fresh = static_cast<uint8_t *>(std::calloc(size, 1));
    if (!fresh)
        return 0;  // the buffer keeps its old storage and content
    if (buf->data) {
        const uint32_t kept = std::min(size, usedCount(buf));
        copyOldest(buf, fresh, kept);
        std::free(buf->data);
        buf->head = 0;
        buf->tail = kept ? kept - 1 : 0;
        buf->nonEmpty = kept != 0;
    } else {
        buf->head = buf->tail = 0;
        buf->nonEmpty = false;
    }
    buf->data = fresh;
    buf->size = size;
    return size;
}

QV_API uint32_t qv_buf_getused(QV_BUF buf)
{
    return buf ? usedCount(buf) : 0;
}

QV_API uint32_t qv_buf_getfree(QV_BUF buf)
{
    return buf ? buf->size - usedCount(buf) : 0;
}

QV_API uint32_t qv_buf_get(QV_BUF buf, uint8_t *dest, uint32_t length, uint8_t remove)
{
    if (!buf || !dest || length == 0)
        return 0;
    const uint32_t n = std::min(length, usedCount(buf));
    if (n == 0)
        return 0;
    copyOldest(buf, dest, n);
    if (remove)
        qv_buf_discard(buf, n);
    return n;
}

QV_API uint32_t qv_buf_discard(QV_BUF buf, uint32_t count)
{
    if (!buf || count == 0)
        return 0;
    const uint32_t used = usedCount(buf);
    if (count >= used) {
        buf->head = buf->tail = 0;
        buf->nonEmpty = false;
        return used;
    }
    buf->head = advance(buf, buf->head, count);
    return count;
}

QV_API uint32_t qv_buf_add(QV_BUF buf, const uint8_t *src, uint32_t length)
{
    if (!buf || !src || length == 0)
        return 0;
    return buf->mode == 2 ? addOverwriting(buf, src, length) : addKeeping(buf, src, length);
}

}  // extern "C"
