// Fresh memory, the region table, image files and the emulator's CRC.
#include "Crc32.h"
#include "Emulator.h"
#include "RawClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace emu_test {
namespace {

using talvek_emu::Emulator;
using talvek_emu::Layout;

// One region table entry: three little-endian 16-bit fields.
struct Entry {
    uint16_t type, start, count;
};

Entry regionEntry(const Bytes &block0, int index) {
    // Entries start at byte 6 and are 8 bytes apart, so entry 1 sits at bytes 14..19; the last two
    // bytes of each entry are not read.
    const size_t at = 6 + 8 * size_t(index);
    return {uint16_t(block0[at] | block0[at + 1] << 8), uint16_t(block0[at + 2] | block0[at + 3] << 8),
            uint16_t(block0[at + 4] | block0[at + 5] << 8)};
}

TEST(EmulatorMemory, CrcHasTheStandardCheckValue) {
    const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0xCBF43926 is the standard CRC-32 check value for "123456789", expected from both the
    // emulator's CRC and the test's.
    EXPECT_EQ(talvek_emu::crc32(text, sizeof text), 0xCBF43926u);
    EXPECT_EQ(testCrc32(text, sizeof text), 0xCBF43926u);
}

TEST(EmulatorMemory, FreshMemoryHasRegionTableAndErasedBlocks) {
    Emulator emu;
    const Bytes block0 = emu.readBlocks(0, 1);
    ASSERT_EQ(block0.size(), 256u);
    // Entry 0 covers blocks 1..16 and entry 1 covers blocks 32..531, the last of the 532 blocks.
    EXPECT_EQ(regionEntry(block0, 0).type, 2);
    EXPECT_EQ(regionEntry(block0, 0).start, 1);
    EXPECT_EQ(regionEntry(block0, 0).count, 16);
    EXPECT_EQ(regionEntry(block0, 1).type, 5);
    EXPECT_EQ(regionEntry(block0, 1).start, 32);
    EXPECT_EQ(regionEntry(block0, 1).count, 500);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(regionEntry(block0, i).type, 0);
    // Every block after block 0 starts erased to 0xFF.
    EXPECT_EQ(emu.readBlocks(1, 531), Bytes(531 * 256, 0xFF));
    // A read that reaches past block 531 returns nothing rather than a partial result.
    EXPECT_TRUE(emu.readBlocks(532, 1).empty());
    EXPECT_TRUE(emu.readBlocks(0, 533).empty());
}

TEST(EmulatorMemory, RegionTableWithoutGoodsAreaAsAClientReadsIt) {
    Layout layout;
    layout.goodsCount = 0;
    Emulator emu(layout);
    ASSERT_TRUE(emu.start(0));
    RawClient client(emu.port());
    const Bytes reply = client.exchange(frame(0xC2, {0, 1}));
    // A 16-byte head plus the 256 bytes of block 0.
    ASSERT_EQ(reply.size(), 272u);
    const Bytes block0(reply.begin() + 16, reply.end());
    EXPECT_EQ(regionEntry(block0, 0).type, 2);
    // Without goods, entries 1..4 have type and count zero; only the type 2 entry remains.
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(regionEntry(block0, i).type, 0);
        EXPECT_EQ(regionEntry(block0, i).count, 0);
    }
}

TEST(EmulatorMemory, RawRegionEntryIsWrittenAsGiven) {
    Emulator emu;
    // The type is stored exactly as given, high bit included.
    emu.setRegionEntry(4, 0x8005, 40, 3);
    const Entry entry = regionEntry(emu.readBlocks(0, 1), 4);
    EXPECT_EQ(entry.type, 0x8005);
    EXPECT_EQ(entry.start, 40);
    EXPECT_EQ(entry.count, 3);
}

class ImageFile : public ::testing::Test {
protected:
    // The process id keeps parallel test runs from sharing a file, and TearDown deletes it.
    std::string path = ::testing::TempDir() + "emulator_image_" + std::to_string(getpid()) + ".img";
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(ImageFile, RoundTrip) {
    Emulator first;
    first.loadSample();
    // The last block is written too, so the image must cover all 532 blocks.
    first.writeBlocks(531, Bytes(256, 0x42));
    ASSERT_TRUE(first.saveImage(path));
    Emulator second;
    ASSERT_TRUE(second.loadImage(path));
    EXPECT_EQ(second.readBlocks(0, 532), first.readBlocks(0, 532));
}

TEST_F(ImageFile, FileOfAnotherSizeIsRefusedAndMemoryKept) {
    Layout small;
    small.goodsCount = 10;
    small.totalBlocks = 42;
    Emulator other(small);
    ASSERT_TRUE(other.saveImage(path));
    Emulator emu;
    emu.writeBlocks(5, Bytes(256, 0x11));
    const Bytes before = emu.readBlocks(0, 532);
    // Both a 42-block image and a missing file are refused, and memory stays as it was.
    EXPECT_FALSE(emu.loadImage(path));
    EXPECT_FALSE(emu.loadImage(path + ".missing"));
    EXPECT_EQ(emu.readBlocks(0, 532), before);
}

}  // namespace
}  // namespace emu_test
