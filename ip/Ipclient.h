// One TCP client connection: the caller's thread sends, a receiver thread
// reads everything the peer sends into a ring buffer.
#pragma once

#include "Qv_event.h"
#include "qvutils.h"

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class IpClient {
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
    // within timeoutMs or the connection ended first).
    int32_t Exchange(const uint8_t *data, uint32_t length, uint8_t *dest, uint32_t destLength,
                     uint32_t timeoutMs);

    // Ends the exchange waiting now and every later one at once; any thread.
    void Interrupt();

    int32_t SetBufferSize(int32_t size);
    int32_t BufferSize();
    int32_t LastError() const { return lastError.load(); }

private:
    void Execute();
    bool ResolvePeer(const char *address, uint16_t port);
    bool ConnectSocket();
    void ConfigureSocket();
    void FailConnect(int32_t error);
    bool WaitForRoom();
    bool EnsureScratch(uint32_t n);
    bool PrepareRead(std::unique_lock<std::mutex> &guard, uint8_t *&area, uint32_t &n);
    bool AppendReceived(std::unique_lock<std::mutex> &guard, const uint8_t *area, uint32_t count,
                        bool &holdNow, uint32_t &holdMs);

    // The descriptor lives from Connect to destruction: Disconnect only shuts it
    // down, so a receiver still in recv() can never read a reused number.
    int sock = -1;
    sockaddr_in peer{};
    std::atomic<int32_t> lastError{0};

    std::mutex sendLock;          // each whole send
    std::mutex lock;              // ring, bufferSize, scratch, the flags below
    std::condition_variable cv;   // room in ring, receiver started, stopping
    QV_BUF ring = nullptr;
    int32_t bufferSize = 0;
    std::unique_ptr<uint8_t[]> scratch;
    uint32_t scratchSize = 0;
    bool starting = false;
    bool receiverRunning = false;  // scratch belongs to the receiver while set
    bool hold = false;
    uint32_t holdTimeout = 0;

    std::atomic<bool> connected{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> interrupted{false};
    // Readable once interrupted, for ever: ends a send waiting for room.
    int wakeFd = -1;

    // Broken while no receiver runs, so no exchange waits for a reply that cannot come.
    AutoResetEvent dataEvent{true};
    AutoResetEvent releaseEvent{true};
    std::thread receiver;
};
