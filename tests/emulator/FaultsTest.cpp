// Each injected fault does what it promises, once, and only to the command
// it is aimed at.
#include "EmulatorFixture.h"

#include <functional>

namespace emu_test {
namespace {

using talvek_emu::Fault;
using talvek_emu::FaultKind;

// A one-block read reply: a 16-byte head, then one 256-byte block.
constexpr size_t kOneBlockReply = 16 + 256;

// One fault case: the fault, how its reply is taken, and what must be wrong with that reply.
struct BentReply {
    const char *what;
    Fault fault;
    uint32_t blocks;      // blocks read by the faulted request
    size_t bytesToTake;   // 0: one frame by its length field
    std::function<void(const Bytes &)> check;
};

class BentReplyTest : public EmulatorTest, public ::testing::WithParamInterface<BentReply> {};

TEST_P(BentReplyTest, ReplyIsBentAsPromisedThenFaultIsUsedUp) {
    const BentReply &c = GetParam();
    emu.injectFault(c.fault);
    ASSERT_TRUE(client->send(frame(0xC2, {1, c.blocks})));
    // Cases whose head is bent are taken as a raw byte count instead of through the length field.
    const Bytes reply = c.bytesToTake ? client->receive(c.bytesToTake) : client->receiveFrame();
    SCOPED_TRACE(c.what);
    c.check(reply);
    // The next ordinary read must come back whole, showing one reply used the fault up.
    const Bytes next = client->exchange(frame(0xC2, {1, 1}));
    EXPECT_TRUE(wellFormed(next));
    EXPECT_EQ(next.size(), kOneBlockReply);
}

// status is used by BadStatus, and delayMs sets the pause for the split and slow cases.
Fault fault(FaultKind kind, uint32_t status = 1, int delayMs = 0) {
    Fault f;
    f.kind = kind;
    f.status = status;
    f.delayMs = delayMs;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BentReplyTest,
    ::testing::Values(
        BentReply{"bad CRC", fault(FaultKind::BadCrc), 1, kOneBlockReply,
                  [](const Bytes &r) {
                      ASSERT_EQ(r.size(), kOneBlockReply);
                      EXPECT_EQ(le32(r, 2), r.size() - 10);
                      // Only the CRC field is wrong; the length field still matches.
                      EXPECT_NE(le32(r, 6), testCrc32(r.data() + 10, r.size() - 10));
                  }},
        BentReply{"bad length", fault(FaultKind::BadLength), 1, kOneBlockReply,
                  [](const Bytes &r) {
                      ASSERT_EQ(r.size(), kOneBlockReply);
                      // The length field claims one byte more than the frame carries.
                      EXPECT_EQ(le32(r, 2), r.size() - 10 + 1);
                  }},
        BentReply{"bad magic", fault(FaultKind::BadMagic), 1, kOneBlockReply,
                  [](const Bytes &r) {
                      ASSERT_EQ(r.size(), kOneBlockReply);
                      // Only the first magic byte changes, from 0xEF to 0xEE.
                      EXPECT_EQ(r[0], 0xEE);
                      EXPECT_EQ(r[1], 0xBE);
                  }},
        BentReply{"bad status", fault(FaultKind::BadStatus, 9), 1, 0,
                  [](const Bytes &r) { EXPECT_EQ(statusOf(r), 9u); }},
        BentReply{"wrong block count", fault(FaultKind::WrongBlockCount), 2, 0,
                  [](const Bytes &r) {
                      ASSERT_TRUE(wellFormed(r));
                      // The request asked for two blocks, but the reply announces one and carries
                      // one.
                      EXPECT_EQ(le32(r, 12), 1u);
                      EXPECT_EQ(r.size(), kOneBlockReply);
                  }},
        BentReply{"short block", fault(FaultKind::ShortBlock), 1, 0,
                  [](const Bytes &r) {
                      ASSERT_TRUE(wellFormed(r));
                      EXPECT_EQ(le32(r, 12), 1u);
                      // The reply announces one block but carries only 255 bytes of it, with its
                      // length and CRC fields matching what was sent.
                      EXPECT_EQ(r.size(), kOneBlockReply - 1);
                  }},
        BentReply{"split reply", fault(FaultKind::SplitReply, 1, 5), 1, 0,
                  [](const Bytes &r) {
                      // The pieces arrive with a pause between them and must join into one good
                      // frame.
                      EXPECT_TRUE(wellFormed(r));
                      EXPECT_EQ(r.size(), kOneBlockReply);
                  }},
        BentReply{"slow reply", fault(FaultKind::SlowReply, 1, 5), 1, 0, [](const Bytes &r) {
                      EXPECT_TRUE(wellFormed(r));
                      EXPECT_EQ(r.size(), kOneBlockReply);
                  }}));

TEST_F(EmulatorTest, NoReplySendsNothingButAppliesTheWrite) {
    emu.injectFault(fault(FaultKind::NoReply));
    // The write to block 60 gets no reply at all.
    ASSERT_TRUE(client->send(frame(0xC3, {60, 1}, pattern(256, 4))));
    // The first bytes to come back answer the second request.
    const Bytes reply = client->exchange(frame(0xD4, {0}));
    ASSERT_TRUE(wellFormed(reply));
    // Byte 10 holds 0xD4, the second command's code, so no reply to the write came first.
    EXPECT_EQ(reply[10], 0xD4);
    EXPECT_EQ(emu.readBlocks(60, 1), pattern(256, 4));
}

TEST_F(EmulatorTest, DropConnectionClosesButAppliesTheErase) {
    emu.writeBlocks(60, pattern(256, 4));
    emu.injectFault(fault(FaultKind::DropConnection));
    ASSERT_TRUE(client->send(frame(0xC4, {60, 1})));
    EXPECT_TRUE(client->closedByPeer());
    // The erase took effect even though the connection was dropped: block 60 is back to 0xFF.
    EXPECT_EQ(emu.readBlocks(60, 1), Bytes(256, 0xFF));
    RawClient again(emu.port());
    // The emulator still serves a new client after the drop.
    EXPECT_EQ(again.exchange(frame(0xC2, {0, 1})).size(), kOneBlockReply);
}

TEST_F(EmulatorTest, FaultWaitsForTheCommandItIsAimedAt) {
    Fault aimed = fault(FaultKind::BadStatus, 5);
    aimed.command = 0xC3;
    emu.injectFault(aimed);
    // The read passes untouched while the fault waits for a write.
    EXPECT_EQ(client->exchange(frame(0xC2, {0, 1})).size(), kOneBlockReply);
    EXPECT_EQ(statusOf(client->exchange(frame(0xC3, {70, 1}, Bytes(256, 0)))), 5u);
    // The fault is used only once, so the second write gets status 0.
    EXPECT_EQ(statusOf(client->exchange(frame(0xC3, {70, 1}, Bytes(256, 0)))), 0u);
}

TEST_F(EmulatorTest, FaultsAreUsedInOrderAndCanBeCleared) {
    emu.injectFault(fault(FaultKind::BadStatus, 2));
    emu.injectFault(fault(FaultKind::BadStatus, 3));
    // Queued faults are used first in, first out.
    EXPECT_EQ(statusOf(client->exchange(frame(0xD3, {1}))), 2u);
    emu.clearFaults();
    // Clearing removed the second fault before it was used.
    EXPECT_EQ(statusOf(client->exchange(frame(0xD3, {1}))), 0u);
}

TEST_F(EmulatorTest, StopEndsAPendingSlowReply) {
    emu.injectFault(fault(FaultKind::SlowReply, 1, 60000));
    ASSERT_TRUE(client->send(frame(0xC2, {0, 1})));
    // Waiting for the request makes sure the emulator is inside the delay when stop is called.
    ASSERT_TRUE(emu.waitForRequests(1, 3000));
    emu.stop();  // must not sit out the minute
    EXPECT_TRUE(client->closedByPeer());
}

}  // namespace
}  // namespace emu_test
