// Frames, reply checks, region table and session life.
#include <gtest/gtest.h>

#include "ScriptedRegister.h"
#include "TestRegister.h"

using talvek_emu::Fault;
using talvek_emu::FaultKind;
using talvek_emu::Layout;

namespace {

// Settings at blocks 1..4 and goods at 5..104, so goods slots 0..15 are blocks 5..8.
Layout goodsAtFive() {
    Layout layout;
    layout.settingsStart = 1;
    layout.settingsCount = 4;
    layout.goodsStart = 5;
    layout.goodsCount = 100;
    layout.totalBlocks = 105;
    return layout;
}

// Reads slots 0..15 (goods blocks 0..3, 200 ms) in a session of its own.
int32_t readFourBlocksWith(const Fault &fault) {
    Register reg(goodsAtFive());
    reg.emu.injectFault(fault);
    Bytes dest(16 * TALVEK_GOODS_SIZE);
    return qv_talvek_read_goods(reg.dev, dest.data(), 0, 16);
}

// Tries a few times so that a busy machine cannot decide the outcome alone.
bool anyAttemptGives(int32_t expected, const Fault &fault) {
    // Returns true on the first attempt that gives expected, false after three misses.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (readFourBlocksWith(fault) == expected) return true;
    return false;
}

}  // namespace

TEST(Frames, ReadOfBlocksFiveToEightIsTheLiteralFrame) {
    Register reg(goodsAtFive());
    Bytes dest(16 * TALVEK_GOODS_SIZE);
    ASSERT_EQ(0, qv_talvek_read_goods(reg.dev, dest.data(), 0, 16));
    const auto requests = reg.emu.requests();
    ASSERT_EQ(1u, requests.size());
    const Bytes expected = {0xEF, 0xBE, 0x0A, 0x00, 0x00, 0x00, 0x5F, 0x07, 0xB4, 0x76,
                            0xC2, 0x02, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
    // The whole frame is pinned, so any change in header, CRC or parameter encoding fails here;
    // dest must equal the emulator's blocks 5..8.
    EXPECT_EQ(expected, requests[0].frame);
    EXPECT_EQ(reg.emu.readBlocks(5, 4), dest);
}

TEST(Frames, FourBlockReadWaitsTwoHundredMilliseconds) {
    // 150 ms is under the 200 ms limit and succeeds; 260 ms is past it and gives NO_REPLY.
    EXPECT_TRUE(anyAttemptGives(0, Fault{FaultKind::SlowReply, 150}));
    EXPECT_TRUE(anyAttemptGives(QV_TALVEK_NO_REPLY, Fault{FaultKind::SlowReply, 260}));
}

TEST(Frames, WritesErasesAndKeysWaitWithoutLimit) {
    struct Case {
        const char *what;
        int32_t (*run)(QV_TALVEK);
    };
    const Case cases[] = {
        {"write", [](QV_TALVEK dev) {
             const Bytes block(TALVEK_DEPTS_SIZE, 0x11);
             return qv_talvek_write_depts(dev, block.data());
         }},
        {"erase", [](QV_TALVEK dev) { return qv_talvek_erase_goods(dev); }},
        {"key", [](QV_TALVEK dev) { return qv_talvek_send_key(dev, 0x31); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Register reg;
        // Later than any block read would wait.
        reg.emu.injectFault(Fault{FaultKind::SlowReply, 300});
        // 300 ms exceeds the block read limit, yet each of these succeeds since they wait without
        // one.
        EXPECT_EQ(0, c.run(reg.dev));
    }
}

TEST(Replies, EmulatorFaultsGiveTheirCodesAndLeaveTheBufferAlone) {
    struct Case {
        const char *what;
        Fault fault;
        int32_t expected;
    };
    // Malformed or incomplete replies give NO_REPLY; a reply well formed but with too few blocks,
    // or status 0 where blocks were expected, gives BAD_COUNT instead. In every case dest keeps
    // its 0x5A.
    const Case cases[] = {
        {"no reply", {FaultKind::NoReply}, QV_TALVEK_NO_REPLY},
        {"reply in two pieces", {FaultKind::SplitReply, 30}, QV_TALVEK_NO_REPLY},
        {"connection dropped", {FaultKind::DropConnection}, QV_TALVEK_NO_REPLY},
        {"bad magic", {FaultKind::BadMagic}, QV_TALVEK_NO_REPLY},
        {"length one more", {FaultKind::BadLength}, QV_TALVEK_NO_REPLY},
        {"bad crc", {FaultKind::BadCrc}, QV_TALVEK_NO_REPLY},
        {"non-zero status", {FaultKind::BadStatus, 0, 7}, QV_TALVEK_NO_REPLY},
        {"255 data bytes for one block", {FaultKind::ShortBlock}, QV_TALVEK_NO_REPLY},
        {"one block fewer", {FaultKind::WrongBlockCount}, QV_TALVEK_BAD_COUNT},
        {"zero status to a read", {FaultKind::BadStatus, 0, 0}, QV_TALVEK_BAD_COUNT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Register reg;
        reg.emu.injectFault(c.fault);
        Bytes dest(4 * TALVEK_GOODS_SIZE, 0x5A);
        EXPECT_EQ(c.expected, qv_talvek_read_goods(reg.dev, dest.data(), 0, 4));
        EXPECT_EQ(Bytes(4 * TALVEK_GOODS_SIZE, 0x5A), dest);
    }
}

TEST(Replies, HandMadeRepliesAreJudgedByTheirBytes) {
    const Bytes block(TALVEK_BLOCK_SIZE, 0x11);
    Bytes alteredByte = makeFrame(0xC2, {1}, block);
    // Flipping one bit in the frame's body leaves the length right but breaks the CRC.
    alteredByte[100] ^= 0x01;

    // Length field one less than received - 10, with a CRC that matches that length.
    Bytes shortLength = makeFrame(0xC2, {1}, block);
    {
        // Bytes 2..3 hold the length and 6..9 the CRC over that many bytes from offset 10;
        // recomputing the CRC for size - 11 makes the reply consistent in itself yet one byte
        // longer than it claims.
        const uint32_t length = uint32_t(shortLength.size() - 11);
        shortLength[2] = uint8_t(length);
        shortLength[3] = uint8_t(length >> 8);
        const uint32_t crc = qv_crc32(&shortLength[10], length);
        for (int i = 0; i < 4; ++i) shortLength[6 + i] = uint8_t(crc >> (8 * i));
    }

    struct Case {
        const char *what;
        Bytes reply;
        bool write;
        int32_t expected;
    };
    // A bare status 0 reply completes a write but gives BAD_COUNT to a read; a reply that
    // announces a block but carries none gives NO_REPLY.
    const Case cases[] = {
        {"length one less", shortLength, false, QV_TALVEK_NO_REPLY},
        {"one data byte altered", alteredByte, false, QV_TALVEK_NO_REPLY},
        {"16-byte status 0 to a read", makeFrame(0xAC, {0}), false, QV_TALVEK_BAD_COUNT},
        {"16-byte status 0 to a write", makeFrame(0xAC, {0}), true, QV_TALVEK_OK},
        {"block count without the blocks", makeFrame(0xD4, {1}), false, QV_TALVEK_NO_REPLY},
        {"well-formed block reply", makeFrame(0xC2, {1}, block), false, QV_TALVEK_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // infoReply answers the information block request that open sends and puts settings at 1,
        // so the depts call is answered by c.reply.
        ScriptedRegister peer({infoReply(), c.reply});
        QV_TALVEK dev = qv_talvek_open("127.0.0.1", peer.port());
        Bytes buf(TALVEK_DEPTS_SIZE, 0x5A);
        const int32_t result = c.write ? qv_talvek_write_depts(dev, buf.data())
                                       : qv_talvek_read_depts(dev, buf.data());
        EXPECT_EQ(c.expected, result);
        if (!c.write) {
            // The buffer receives the block only on success and is otherwise left as filled.
            EXPECT_EQ(result == 0 ? block : Bytes(TALVEK_DEPTS_SIZE, 0x5A), buf);
        }
        qv_talvek_close(dev);
    }
}

TEST(Regions, TypeWithBitFifteenIsTheGoodsArea) {
    Layout layout;
    layout.goodsCount = 0;
    // The session is opened only after the region table is edited, since open reads it from the
    // information block.
    Register reg(layout, false);
    reg.emu.setRegionEntry(4, 0x8005, 40, 10);
    reg.open();
    Bytes dest(TALVEK_GOODS_SIZE);
    // With no goods area in the layout, the entry of type 0x8005 supplies one at block 40, so slot
    // 0 is read from block 40.
    EXPECT_EQ(0, qv_talvek_read_goods(reg.dev, dest.data(), 0, 1));
    EXPECT_EQ((std::vector<Sent>{{0xC2, 40, 1}}), reg.sent());
}

TEST(Regions, LaterEntryOfOneTypeWins) {
    Register reg(Layout(), false);
    reg.emu.setRegionEntry(3, 5, 60, 10);
    reg.emu.setRegionEntry(4, 2, 80, 9);
    reg.open();
    Bytes dest(TALVEK_DEPTS_SIZE);
    EXPECT_EQ(0, qv_talvek_read_goods(reg.dev, dest.data(), 0, 1));
    EXPECT_EQ(0, qv_talvek_read_depts(reg.dev, dest.data()));
    // Entries 3 and 4 override earlier entries of their types: goods now start at 60, and the
    // depts read goes to 84, four blocks into the area at 80.
    EXPECT_EQ((std::vector<Sent>{{0xC2, 60, 1}, {0xC2, 84, 1}}), reg.sent());
}

TEST(Regions, UnreadInformationBlockLeavesNoAreas) {
    Register reg(Layout(), false);
    reg.emu.injectFault(Fault{FaultKind::BadCrc});
    reg.open();
    Bytes buf(TALVEK_DEPTS_SIZE);
    // With the information block unread no area is known, so both reads refuse with NO_AREA before
    // sending.
    EXPECT_EQ(QV_TALVEK_NO_AREA, qv_talvek_read_depts(reg.dev, buf.data()));
    EXPECT_EQ(QV_TALVEK_NO_AREA, qv_talvek_read_goods(reg.dev, buf.data(), 0, 1));
    EXPECT_TRUE(reg.sent().empty());
}

TEST(Sessions, NothingListeningGivesRefusedAndClosesCleanly) {
    QV_TALVEK dev = qv_talvek_open("127.0.0.1", unusedPort());
    ASSERT_NE(nullptr, dev);
    // Open still returns a session on a refused connection and records the error code, here 10061.
    EXPECT_EQ(10061, qv_talvek_getlasterror(dev));
    Bytes buf(TALVEK_USERS_SIZE);
    // The failed connection also left the information block unread, so area operations give
    // NO_AREA.
    EXPECT_EQ(QV_TALVEK_NO_AREA, qv_talvek_read_users(dev, buf.data()));
    EXPECT_EQ(QV_TALVEK_NO_AREA, qv_talvek_erase_goods(dev));
    qv_talvek_close(dev);
    qv_talvek_close(dev);  // a second close is ignored, not a second release
    qv_talvek_close(nullptr);
    EXPECT_EQ(0, qv_talvek_getlasterror(nullptr));
}
