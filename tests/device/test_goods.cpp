// Goods area: which blocks a read or write touches and which slots it keeps.
#include <gtest/gtest.h>

#include "TestRegister.h"

using talvek_emu::Fault;
using talvek_emu::FaultKind;
using talvek_emu::Layout;

namespace {

// Block where the default layout's goods area starts; the read and write helpers below add it to
// area-relative block numbers.
constexpr uint32_t GOODS_START = 32;
constexpr uint32_t SLOTS = 48;  // the slots the tests fill and compare

// Old and new records of one slot use seeds 0x80 apart, so every slot compared later tells a
// written record from a kept one.
Bytes oldRecord(uint32_t slot) { return pattern(TALVEK_GOODS_SIZE, uint8_t(slot)); }
Bytes newRecord(uint32_t slot) { return pattern(TALVEK_GOODS_SIZE, uint8_t(0x80 + slot)); }

// Concatenates the records of slots first..first+count-1, in memory order.
Bytes records(Bytes (*record)(uint32_t), uint32_t first, uint32_t count) {
    Bytes out;
    for (uint32_t slot = first; slot < first + count; ++slot) {
        const Bytes one = record(slot);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

struct GoodsRegister : Register {
    GoodsRegister() {
        // Fills 48 slots, that is 12 blocks, with old records and clears the log so sent() shows
        // only the call under test.
        emu.writeBlocks(GOODS_START, records(oldRecord, 0, SLOTS));
        emu.clearRequests();
    }
    Bytes slot(uint32_t i) const {
        // Slot i is record i % 4 of area block i / 4: slot 6 is the third record of block
        // GOODS_START + 1.
        const Bytes block = emu.readBlocks(GOODS_START + i / 4, 1);
        const auto begin = block.begin() + TALVEK_GOODS_SIZE * (i % 4);
        return Bytes(begin, begin + TALVEK_GOODS_SIZE);
    }
};

Sent read(uint32_t block, uint32_t count) { return Sent{0xC2, GOODS_START + block, count}; }
Sent write(uint32_t block, uint32_t count) { return Sent{0xC3, GOODS_START + block, count}; }

}  // namespace

TEST(GoodsRead, SpansAreSlicedIntoRequestsOfAtMostFourBlocks) {
    struct Case {
        uint16_t first, count;
        std::vector<Sent> requests;
    };
    // Requests cover only the blocks that hold slots first..first+count-1, at most four each:
    // slots 3..8 lie in blocks 0..2, one request of three; slots 2..17 span blocks 0..4, so four
    // then one.
    const Case cases[] = {
        {32, 16, {read(8, 4)}},
        {0, 20, {read(0, 4), read(4, 1)}},
        {1, 2, {read(0, 1)}},
        {3, 6, {read(0, 3)}},
        {2, 16, {read(0, 4), read(4, 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " count " << c.count);
        GoodsRegister reg;
        Bytes dest(TALVEK_GOODS_SIZE * c.count);
        EXPECT_EQ(0, qv_talvek_read_goods(reg.dev, dest.data(), c.first, c.count));
        EXPECT_EQ(c.requests, reg.sent());
        EXPECT_EQ(records(oldRecord, c.first, c.count), dest);
    }
}

TEST(GoodsWrite, PartialBlocksAreReadModifiedAndWritten) {
    struct Case {
        uint16_t first, count;
        std::vector<Sent> requests;
    };
    // Whole blocks are written without a read; a partly covered block is read first so its other
    // slots survive. Slots 16..22 fill block 4 and three slots of block 5; slots 3..8 touch blocks
    // 0 and 2 partly and cover block 1 whole.
    const Case cases[] = {
        {16, 7, {write(4, 1), read(5, 1), write(5, 1)}},
        {1, 2, {read(0, 1), write(0, 1)}},
        {0, 16, {write(0, 4)}},
        {0, 20, {write(0, 4), write(4, 1)}},
        {3, 6, {read(0, 1), write(0, 1), write(1, 1), read(2, 1), write(2, 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " count " << c.count);
        GoodsRegister reg;
        const Bytes src = records(newRecord, c.first, c.count);
        EXPECT_EQ(0, qv_talvek_write_goods(reg.dev, src.data(), c.first, c.count));
        EXPECT_EQ(c.requests, reg.sent());
        for (uint32_t i = 0; i < SLOTS; ++i) {
            const bool written = i >= c.first && i < uint32_t(c.first + c.count);
            EXPECT_EQ(written ? newRecord(i) : oldRecord(i), reg.slot(i)) << "slot " << i;
        }
    }
}

TEST(GoodsWrite, FailedBlockReadStopsBeforeItsWrite) {
    struct Case {
        uint16_t first, count;
        std::vector<Sent> requests;
        uint32_t writtenFrom, writtenTo;  // slots that hold the new records afterwards
    };
    // The fault is tied to command 0xC2, so the first block read fails: for slots 1..2 nothing has
    // been written yet; for slots 16..22 block 4 is already written, so only slots 16..19 change.
    const Case cases[] = {
        {1, 2, {read(0, 1)}, 0, 0},
        {16, 7, {write(4, 1), read(5, 1)}, 16, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " count " << c.count);
        GoodsRegister reg;
        reg.emu.injectFault(Fault{FaultKind::BadCrc, 0, 1, 0xC2});
        const Bytes src = records(newRecord, c.first, c.count);
        EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_write_goods(reg.dev, src.data(), c.first, c.count));
        EXPECT_EQ(c.requests, reg.sent());
        for (uint32_t i = 0; i < SLOTS; ++i) {
            const bool written = i >= c.writtenFrom && i < c.writtenTo;
            EXPECT_EQ(written ? newRecord(i) : oldRecord(i), reg.slot(i)) << "slot " << i;
        }
    }
}

TEST(GoodsRead, FailedRequestKeepsTheRecordsReadBeforeIt) {
    GoodsRegister reg;
    reg.emu.injectFault(Fault{});  // the first request goes through untouched
    reg.emu.injectFault(Fault{FaultKind::BadCrc});
    Bytes dest(TALVEK_GOODS_SIZE * 20, 0x5A);
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_read_goods(reg.dev, dest.data(), 0, 20));
    // The failing request is the second, for block 4, so only the 16 slots of the first request
    // reach dest and the rest keep 0x5A.
    Bytes expected = records(oldRecord, 0, 16);
    expected.resize(dest.size(), 0x5A);
    EXPECT_EQ(expected, dest);
}

TEST(GoodsArea, EraseCoversTheWholeArea) {
    GoodsRegister reg;
    EXPECT_EQ(0, qv_talvek_erase_goods(reg.dev));
    // One request covers the whole area instead of per-block writes; afterwards a slot reads as
    // all 0xFF.
    EXPECT_EQ((std::vector<Sent>{{0xC4, GOODS_START, 500}}), reg.sent());
    EXPECT_EQ(Bytes(TALVEK_GOODS_SIZE, 0xFF), reg.slot(0));
}

TEST(GoodsArea, RefusalsSendNothing) {
    Layout none;
    none.goodsCount = 0;
    Layout small;
    small.goodsCount = 2;  // slots 0..7
    struct Case {
        const char *what;
        Layout layout;
        uint16_t first, count;
        int32_t expected;
    };
    // With two blocks the area holds slots 0..7: nine slots do not fit, slots 6..9 run past slot
    // 7, and slot 8 is the first beyond it.
    const Case cases[] = {
        {"no goods area", none, 0, 1, QV_TALVEK_NO_AREA},
        {"more blocks than the area", small, 0, 9, QV_TALVEK_OUT_OF_RANGE},
        {"span past the end", small, 6, 4, QV_TALVEK_OUT_OF_RANGE},
        {"first slot past the end", small, 8, 1, QV_TALVEK_OUT_OF_RANGE},
        {"highest slot", Layout(), 65535, 1, QV_TALVEK_OUT_OF_RANGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Register reg(c.layout);
        Bytes buf(TALVEK_GOODS_SIZE * c.count, 0x5A);
        EXPECT_EQ(c.expected, qv_talvek_read_goods(reg.dev, buf.data(), c.first, c.count));
        EXPECT_EQ(c.expected, qv_talvek_write_goods(reg.dev, buf.data(), c.first, c.count));
        EXPECT_TRUE(reg.sent().empty());
        EXPECT_EQ(Bytes(buf.size(), 0x5A), buf);
    }
    Register reg(none);
    EXPECT_EQ(QV_TALVEK_NO_AREA, qv_talvek_erase_goods(reg.dev));
    EXPECT_TRUE(reg.sent().empty());
}

TEST(GoodsArea, LastSlotsOfTheAreaAreReachable) {
    Layout small;
    small.goodsCount = 2;
    Register reg(small);
    Bytes buf(TALVEK_GOODS_SIZE * 4, 0x5A);
    // Slots 4..7 are the whole of the last block, and slot 7 the last slot, just inside the bounds
    // refused above.
    EXPECT_EQ(0, qv_talvek_write_goods(reg.dev, buf.data(), 4, 4));
    EXPECT_EQ(0, qv_talvek_read_goods(reg.dev, buf.data(), 7, 1));
}

TEST(GoodsArea, NullOrEmptyArgumentsDoNothing) {
    Register reg;
    Bytes buf(TALVEK_GOODS_SIZE);
    // Null buffers, a zero count and a null session all return 0 rather than an error, and send
    // nothing.
    EXPECT_EQ(0, qv_talvek_read_goods(reg.dev, nullptr, 0, 1));
    EXPECT_EQ(0, qv_talvek_read_goods(reg.dev, buf.data(), 0, 0));
    EXPECT_EQ(0, qv_talvek_write_goods(reg.dev, nullptr, 0, 1));
    EXPECT_EQ(0, qv_talvek_read_goods(nullptr, buf.data(), 0, 1));
    EXPECT_EQ(0, qv_talvek_erase_goods(nullptr));
    EXPECT_TRUE(reg.sent().empty());
}
