// A register emulator on 127.0.0.1 with a session opened to it, and small
// helpers for what tests look at: the requests sent and the memory.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Emulator.h"
#include "qvtalvek.h"

using Bytes = std::vector<uint8_t>;

// Command byte and the first two parameters of a request (block requests: first, count).
using Sent = std::tuple<uint8_t, uint32_t, uint32_t>;

struct Register {
    explicit Register(const talvek_emu::Layout &layout = talvek_emu::Layout(), bool openNow = true);
    ~Register();
    Register(const Register &) = delete;
    Register &operator=(const Register &) = delete;

    // Opens the session and forgets the information block request it made.
    void open();
    std::vector<Sent> sent() const;
    Bytes block(uint32_t relativeToSettings) const;
    void fillSettings(uint32_t blocks);  // distinct bytes in every settings block

    talvek_emu::Emulator emu;
    QV_TALVEK dev = nullptr;
};

// A 127.0.0.1 port on which nothing listens.
uint16_t unusedPort();

// A sequence of `size` bytes starting at `seed`, distinct from neighbouring seeds.
Bytes pattern(size_t size, uint8_t seed);
