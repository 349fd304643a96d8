// A Talvek register emulator on 127.0.0.1: block memory with an information
// block and region table, requests 0xC2-0xC4 and 0xD1-0xD5, fault injection
// and a record of every request frame. Its framing is written apart from
// libqvtalvek's on purpose, so a framing fault cannot hide in both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvek_emu {

// Where the areas lie. A count of 0 leaves that area out of the region table.
struct Layout {
    uint16_t settingsStart = 1;
    uint16_t settingsCount = 16;
    uint16_t goodsStart = 32;
    uint16_t goodsCount = 500;   // 2000 goods
    uint32_t totalBlocks = 532;  // memory size in blocks (block 0 included); grows
                                 // to hold both areas if it is too small
};

enum class FaultKind {
    None,
    NoReply,          // swallow the request, send nothing
    SplitReply,       // send the reply in two pieces, pausing delayMs between them
    BadCrc,           // flip a bit of the CRC field
    BadLength,        // length field one more than it should be
    BadMagic,         // magic 0xBEEE
    BadStatus,        // answer with a status reply 0xAC carrying `status`
    WrongBlockCount,  // a block read reply announcing one block fewer (data to match)
    ShortBlock,       // a block read reply missing the last data byte
    SlowReply,        // answer after delayMs
    DropConnection,   // close the connection instead of answering
};

// Replies: 0xC2 read -> command 0xC2, one parameter (the block count), then
// the blocks; 0xD4 -> command 0xD4, one parameter (the value); 0xD5 ->
// command 0xD5, one parameter 0, then the 2000 key log bytes; everything else
// -> a status reply 0xAC with one parameter. A request may come in several
// TCP pieces; one without the magic, or with an impossible length field,
// takes all bytes received so far with it.
//
// Status of a status reply 0xAC (its one parameter). Every request that is
// refused gets one of these; a request that was applied gets 0.
constexpr uint32_t kStatusOk = 0;
constexpr uint32_t kStatusBadMagic = 1;         // frame does not start with EF BE
constexpr uint32_t kStatusBadLength = 2;        // length field too small, too large or
                                                // shorter than the parameters it announces
constexpr uint32_t kStatusBadCrc = 3;           // CRC field does not match
constexpr uint32_t kStatusUnknownCommand = 4;
constexpr uint32_t kStatusBadParameters = 5;    // too few parameters, or data size not as announced
constexpr uint32_t kStatusOutOfMemory = 6;      // blocks outside the memory
constexpr uint32_t kStatusKeyRefused = 7;       // key listed by refuseKey()

// A request larger than this is taken as a broken length field.
constexpr uint32_t kMaxRequestLength = 16u << 20;

struct Fault {
    FaultKind kind = FaultKind::None;
    int delayMs = 0;
    uint32_t status = 1;
    int command = -1;  // apply only to a request with this command byte; -1 = any
};

// One request frame as it arrived, with its fields already split out.
struct Request {
    std::vector<uint8_t> frame;
    uint8_t command = 0;
    std::vector<uint32_t> params;
    std::vector<uint8_t> data;
};

class Emulator {
public:
    explicit Emulator(const Layout &layout = Layout());
    ~Emulator();
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port). False if it cannot bind.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const;

    const Layout &layout() const;

    // Memory, by absolute block number. All blocks start as 0xFF, but block 0
    // (the information block with the region table, written from the layout).
    std::vector<uint8_t> readBlocks(uint32_t first, uint32_t count) const;
    void writeBlocks(uint32_t first, const std::vector<uint8_t> &bytes);
    // Writes a raw region table entry (index 0..4) into block 0.
    void setRegionEntry(int index, uint16_t type, uint16_t start, uint16_t count);

    // A realistic register: ~50 goods with Russian names (Windows-1251),
    // 16 departments, 5 taxes, cashiers with an auto-start cashier, limits,
    // organisation name and INN, header, footer, network settings.
    void loadSample();

    // Memory image file: the raw blocks.
    bool saveImage(const std::string &path) const;
    bool loadImage(const std::string &path);

    // Faults are queued and each is used up by the first request it applies to.
    // A faulted request is still recorded and applied to memory as a register
    // would apply it: every fault, NoReply and DropConnection included, only
    // bends what goes back. WrongBlockCount and ShortBlock change block read
    // replies only; on any other reply they are used up without effect.
    void injectFault(const Fault &fault);
    void clearFaults();

    // The reply one request gets, as a connection would send it (queued
    // faults bending bytes applied), with no socket involved: `frameStatus`
    // is what takeRequest found (EmulatorImpl.h). For driving the request
    // handling directly, as the fuzz target does.
    std::vector<uint8_t> answer(const Request &request, uint32_t frameStatus);

    // Every request frame received (also malformed ones), oldest first.
    std::vector<Request> requests() const;
    void clearRequests();
    // Waits up to timeoutMs until at least n requests were recorded.
    bool waitForRequests(size_t n, int timeoutMs) const;

    // Service commands: keys pressed (0xD1), texts received (0xD2),
    // the synchronisation value (0xD3/0xD4) and the key log (0xD5, 2000 bytes).
    std::vector<uint16_t> keys() const;
    std::vector<std::string> texts() const;
    uint32_t syncValue() const;
    void setKeyLog(const std::vector<uint8_t> &log);
    // Key codes the register refuses (status reply kStatusKeyRefused); a
    // refused key is recorded as a request but not listed by keys().
    void refuseKey(uint16_t code);

    // Called on a connection thread, without any lock held, after a write or
    // erase request changed the memory. Set it before start().
    void setMemoryListener(std::function<void()> listener);

    // Number of connections accepted so far and currently open.
    int connectionsAccepted() const;
    int connectionsOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace talvek_emu
