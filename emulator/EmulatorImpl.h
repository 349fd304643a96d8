// Inside of Emulator: the state shared by the public calls and the
// connection threads. One mutex guards all of it.
#pragma once

#include "Emulator.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <thread>

namespace talvek_emu {

constexpr size_t kBlockSize = 256;
constexpr size_t kKeyLogSize = 2000;

// What the register does with one request: the reply it would send and the
// fault that bends the delivery.
struct Outcome {
    std::vector<uint8_t> reply;
    Fault fault;
    bool memoryChanged = false;
};

struct Connection {
    int fd = -1;
    bool done = false;
    std::thread thread;
};

struct Emulator::Impl {
    explicit Impl(const Layout &layout);

    Layout layout;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;

    std::vector<uint8_t> memory;
    std::deque<Fault> faults;
    std::vector<Request> requests;
    std::vector<uint16_t> keys;
    std::vector<std::string> texts;
    uint32_t syncValue = 0;
    std::vector<uint8_t> keyLog;
    std::set<uint16_t> refusedKeys;
    std::function<void()> memoryListener;

    // Server state.
    bool running = false;
    bool stopping = false;
    int listenFd = -1;
    int wakePipe[2] = {-1, -1};
    uint16_t port = 0;
    int accepted = 0;
    int open = 0;
    std::thread acceptThread;
    std::list<std::unique_ptr<Connection>> connections;

    // Memory (callers hold the mutex).
    void writeInfoBlock();
    void putRegion(int index, uint16_t type, uint16_t start, uint16_t count);
    bool inMemory(uint64_t first, uint64_t count) const;

    // Requests (Requests.cpp).
    Outcome process(const Request &request, uint32_t frameStatus);
    std::vector<uint8_t> execute(const Request &request, bool &memoryChanged);
    bool takeFault(uint8_t command, Fault &fault);

    // Network (Server.cpp).
    bool startServer(uint16_t wantedPort);
    void stopServer();
    void acceptLoop();
    void serve(Connection *connection);
    bool deliver(int fd, const Outcome &outcome);
    bool pause(int ms);  // false when the emulator is stopping
};

// Cuts the next request off the front of `pending`. False while more bytes
// are needed. A malformed request gets frameStatus != 0 (see Emulator.h).
bool takeRequest(std::vector<uint8_t> &pending, Request &request, uint32_t &frameStatus);

// Bends a reply as the fault says (kinds that change the bytes only).
void bendReply(std::vector<uint8_t> &reply, const Fault &fault);

}  // namespace talvek_emu
