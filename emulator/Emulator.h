// A Talvek register emulator on 127.0.0.1: block memory with an information
// block and region table, requests 0xC2-0xC4 and 0xD1-0xD5, fault injection
// and a record of every request frame. Its framing is written apart from
// libqvtalvek's on purpose, so a framing fault cannot hide in both.
#pragma once

#include <cstdint>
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
    uint32_t totalBlocks = 532;  // memory size in blocks (block 0 included)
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
    void injectFault(const Fault &fault);
    void clearFaults();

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
    // Key codes the register refuses (status reply with a non-zero status).
    void refuseKey(uint16_t code);

    // Number of connections accepted so far and currently open.
    int connectionsAccepted() const;
    int connectionsOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace talvek_emu
