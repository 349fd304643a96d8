// One TCP client connection: the caller's thread sends, a receiver thread
// reads everything the peer sends into a ring buffer, but stands aside while
// an exchange reads its reply itself (see Ipclient.cpp).
#pragma once

#include "Qv_event.h"
#include "qvutils.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// A struct, as the public header declares it for C callers.
struct IpClient {
public:
    static constexpr int32_t kDefaultBufferSize = 0x10000;

    IpClient();
    ~IpClient();  // disconnects, wakes and joins the receiver, frees everything
    IpClient(const IpClient &) = delete;
    IpClient &operator=(const IpClient &) = delete;

    void Connect(const char *address, uint16_t port);
    void Disconnect();
    int32_t Send(const uint8_t *data, uint32_t length, uint32_t holdTimeout, bool hold);
    // Takes up to length received bytes; never waits.
    int32_t Take(uint8_t *dest, uint32_t length);
    // Sends a request and returns the first piece of the reply (0 when none came
    // within timeoutMs, the connection ended first, or it was interrupted).
    int32_t Exchange(const uint8_t *data, uint32_t length, uint8_t *dest, uint32_t destLength,
                     uint32_t timeoutMs);
    // Ends the exchange waiting now and every later one at once; any thread.
    void Interrupt();

    int32_t SetBufferSize(int32_t size);
    int32_t BufferSize();
    int32_t LastError() const { return lastError.load(); }

private:
    using Clock = std::chrono::steady_clock;
    // Who reads the socket now; guarded by lock.
    enum class Reader { None, Receiver, Caller };

    void Execute();
    bool ResolvePeer(const char *address, uint16_t port);
    bool ConnectSocket();
    void ConfigureSocket();
    bool WatchSocket();
    void FailConnect(int32_t error);
    bool WaitForRoom();
    bool EnsureScratch(uint32_t n);
    bool PrepareRead(std::unique_lock<std::mutex> &guard, uint8_t *&area, uint32_t &n);
    bool AppendReceived(std::unique_lock<std::mutex> &guard, const uint8_t *area, uint32_t count);
    bool WaitForRelease(bool mayWait);
    void Arm();
    bool ReadPiece(std::unique_lock<std::mutex> &guard);
    bool BeginReading(uint8_t *&area, uint32_t &n);
    int32_t ReadReply(uint8_t *area, uint32_t n, uint8_t *dest, uint32_t destLength,
                      uint32_t timeoutMs);
    int32_t WaitForReceiver(uint8_t *dest, uint32_t destLength, uint32_t timeoutMs);

    // The descriptor lives from Connect to destruction: Disconnect only shuts it
    // down, so a receiver still in recv() can never read a reused number.
    int sock = -1;
    sockaddr_in peer{};
    std::atomic<int32_t> lastError{0};

    std::mutex sendLock;          // each whole send
    std::mutex lock;              // ring, bufferSize, scratch, the fields below
    std::condition_variable cv;   // room in ring, receiver started, stopping
    QV_BUF ring = nullptr;
    int32_t bufferSize = 0;
    std::unique_ptr<uint8_t[]> scratch;
    uint32_t scratchSize = 0;
    bool starting = false;
    bool receiverRunning = false;
    Reader reader = Reader::None;  // scratch belongs to the reader
    bool watching = false;         // the socket is armed in the receiver's epoll
    bool awaited = false;          // an exchange waits for the receiver to read
    uint64_t exchanges = 0;        // exchanges that read their own reply
    bool hold = false;
    uint32_t holdTimeout = 0;
    // The last piece was signalled with hold set: before appending more, the
    // releaseEvent (set by the exchange that took it) must be had.
    bool held = false;
    uint32_t heldMs = 0;
    Clock::time_point heldSince;

    std::atomic<bool> connected{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> interrupted{false};
    // Readable once interrupted, for ever: ends an exchange's wait in poll().
    int wakeFd = -1;
    // The receiver's wait: the socket (one-shot, armed while watching) and
    // stopFd, readable once the connection is closing.
    int pollFd = -1;
    int stopFd = -1;

    // Broken while no receiver runs, so no exchange waits for a reply that cannot come.
    AutoResetEvent dataEvent{true};
    AutoResetEvent releaseEvent{true};
    std::thread receiver;
};
