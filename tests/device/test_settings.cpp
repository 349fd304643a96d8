// Settings area: which bytes each read returns and each write keeps.
#include <gtest/gtest.h>

#include "TestRegister.h"

using talvek_emu::Fault;
using talvek_emu::FaultKind;
using talvek_emu::Layout;

namespace {

// Every kind below lies inside these nine blocks: the highest is footer at block 8, and users
// takes blocks 2 and 3.
constexpr uint32_t FILLED = 9;  // settings blocks 0..8

// One range copied between a kind's settings memory and the caller's buffer.
struct Span {
    size_t memory;  // byte offset within the kind's blocks
    size_t buffer;
    size_t length;
};

// One settings record kind: its read and write calls, its first settings block, its block count,
// the caller's buffer size in bytes, and the ranges it owns when it shares a block.
struct Kind {
    const char *name;
    int32_t (*read)(QV_TALVEK, uint8_t *);
    int32_t (*write)(QV_TALVEK, const uint8_t *);
    uint32_t block, blocks;
    size_t size;
    std::vector<Span> spans;  // empty: the whole blocks
    // Kinds with spans are expected to read their one block and write it back whole, so the bytes
    // outside their spans survive.
    bool readModifyWrite() const { return !spans.empty(); }
};

// Limits, usercfg and network share block 0 in separate ranges. For example, limits takes memory
// bytes 32..33 into buffer 0..1 and memory bytes 44..79 into buffer 2..37, which fills all 38
// bytes.
const std::vector<Kind> &kinds() {
    static const std::vector<Kind> all = {
        {"depts", qv_talvek_read_depts, qv_talvek_write_depts, 4, 1, 256, {}},
        {"taxes", qv_talvek_read_taxes, qv_talvek_write_taxes, 6, 1, 120, {{0, 0, 120}}},
        {"limits", qv_talvek_read_limits, qv_talvek_write_limits, 0, 1, 38,
         {{32, 0, 2}, {44, 2, 36}}},
        {"users", qv_talvek_read_users, qv_talvek_write_users, 2, 2, 512, {}},
        {"usercfg", qv_talvek_read_usercfg, qv_talvek_write_usercfg, 0, 1, 2, {{80, 0, 2}}},
        {"orginfo", qv_talvek_read_orginfo, qv_talvek_write_orginfo, 1, 1, 256, {}},
        {"header", qv_talvek_read_header, qv_talvek_write_header, 7, 1, 256, {}},
        {"footer", qv_talvek_read_footer, qv_talvek_write_footer, 8, 1, 256, {}},
        {"network", qv_talvek_read_network, qv_talvek_write_network, 0, 1, 16, {{16, 0, 16}}},
    };
    return all;
}

// A whole-block kind becomes one span from offset 0, so users copies 512 bytes straight across
// blocks 2 and 3.
std::vector<Span> spansOf(const Kind &kind) {
    return kind.readModifyWrite() ? kind.spans : std::vector<Span>{{0, 0, kind.size}};
}

// The nine blocks are read directly from the emulator's memory and serve as the reference image.
Bytes settings(const Register &reg) {
    return reg.emu.readBlocks(reg.emu.layout().settingsStart, FILLED);
}

}  // namespace

TEST(Settings, ReadsReturnTheirBytes) {
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Register reg;
        reg.fillSettings(FILLED);
        const Bytes memory = settings(reg);
        // The spans of every kind cover its whole buffer, so a 0x5A left where another byte is
        // expected shows a byte the read skipped.
        Bytes buf(kind.size, 0x5A), expected(kind.size, 0x5A);
        // The memory offset is block * 256 plus the span offset.
        for (const Span &s : spansOf(kind))
            std::copy_n(memory.begin() + kind.block * 256 + s.memory, s.length,
                        expected.begin() + s.buffer);
        EXPECT_EQ(0, kind.read(reg.dev, buf.data()));
        EXPECT_EQ(expected, buf);
        // A single read request whose first block is one past the kind's block; users, for
        // example, gives {0xC2, 3, 2}.
        EXPECT_EQ((std::vector<Sent>{{0xC2, 1 + kind.block, kind.blocks}}), reg.sent());
    }
}

TEST(Settings, WritesReplaceTheirBytesAndKeepTheRest) {
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Register reg;
        reg.fillSettings(FILLED);
        Bytes expected = settings(reg);
        const Bytes src = pattern(kind.size, 0xC0);
        // Outside the spans the expected image keeps the filled bytes, so a write that spills past
        // its range fails the comparison.
        for (const Span &s : spansOf(kind))
            std::copy_n(src.begin() + s.buffer, s.length,
                        expected.begin() + kind.block * 256 + s.memory);
        EXPECT_EQ(0, kind.write(reg.dev, src.data()));
        EXPECT_EQ(expected, settings(reg));
        const uint32_t block = 1 + kind.block;
        // For example, limits expects {0xC2, 1, 1} then {0xC3, 1, 1}, while depts expects a single
        // {0xC3, 5, 1}.
        const std::vector<Sent> requests =
            kind.readModifyWrite() ? std::vector<Sent>{{0xC2, block, 1}, {0xC3, block, 1}}
                                   : std::vector<Sent>{{0xC3, block, kind.blocks}};
        EXPECT_EQ(requests, reg.sent());
    }
}

TEST(Settings, FailedReadsAndPreliminaryReadsChangeNothing) {
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Register reg;
        reg.fillSettings(FILLED);
        const Bytes before = settings(reg);
        Bytes buf(kind.size, 0x5A);
        // A bad CRC on the read reply must leave the caller's buffer exactly as it was.
        reg.emu.injectFault(Fault{FaultKind::BadCrc});
        EXPECT_EQ(QV_TALVEK_NO_REPLY, kind.read(reg.dev, buf.data()));
        EXPECT_EQ(Bytes(kind.size, 0x5A), buf);
        // Whole-block kinds write without reading first, so only kinds with spans have a
        // preliminary read that can fail.
        if (!kind.readModifyWrite()) continue;
        reg.emu.injectFault(Fault{FaultKind::WrongBlockCount});
        // The buffer's contents do not matter here, because the failed preliminary read stops the
        // write.
        EXPECT_EQ(QV_TALVEK_BAD_COUNT, kind.write(reg.dev, buf.data()));
        EXPECT_EQ(2u, reg.sent().size());  // the two reads, no write
        EXPECT_EQ(before, settings(reg));
    }
}

TEST(Settings, NoSettingsAreaRefusesEverythingAndSendsNothing) {
    Layout layout;
    // With no settings blocks in the layout, every call must refuse before any exchange.
    layout.settingsCount = 0;
    Register reg(layout);
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Bytes buf(kind.size, 0x5A);
        EXPECT_EQ(QV_TALVEK_NO_AREA, kind.read(reg.dev, buf.data()));
        EXPECT_EQ(QV_TALVEK_NO_AREA, kind.write(reg.dev, buf.data()));
        EXPECT_EQ(Bytes(kind.size, 0x5A), buf);
    }
    EXPECT_TRUE(reg.sent().empty());
}

TEST(Settings, NullArgumentsDoNothing) {
    Register reg;
    Bytes buf(512);
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // A null buffer or a null device returns 0 and sends no request.
        EXPECT_EQ(0, kind.read(reg.dev, nullptr));
        EXPECT_EQ(0, kind.write(reg.dev, nullptr));
        EXPECT_EQ(0, kind.read(nullptr, buf.data()));
        EXPECT_EQ(0, kind.write(nullptr, buf.data()));
    }
    EXPECT_TRUE(reg.sent().empty());
}

TEST(Settings, CashiersWorkWithoutAGoodsArea) {
    Layout layout;
    // The cashier calls must not depend on the goods area existing.
    layout.goodsCount = 0;
    Register reg(layout);
    Bytes buf(TALVEK_USERS_SIZE);
    EXPECT_EQ(0, qv_talvek_read_users(reg.dev, buf.data()));
    EXPECT_EQ(0, qv_talvek_write_users(reg.dev, buf.data()));
}

TEST(Settings, PackedLimitsStoreZerosInTheReservedBytes) {
    Register reg;
    reg.fillSettings(FILLED);
    _TalvekLimits limits{};
    // Memory bytes 52..59 map to buffer bytes 10..17 (52 - 44 + 2), and these must end up zero
    // over what fillSettings put there.
    limits.maxPrice = 15005000;
    Bytes packed(TALVEK_LIMITS_SIZE);
    qv_talvek_pack_limits(packed.data(), &limits);
    EXPECT_EQ(0, qv_talvek_write_limits(reg.dev, packed.data()));
    const Bytes config = reg.block(0);
    EXPECT_EQ(Bytes(8, 0), Bytes(config.begin() + 52, config.begin() + 60));
}
