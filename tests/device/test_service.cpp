// Keyboard and service commands.
#include <gtest/gtest.h>

#include "ScriptedRegister.h"
#include "TestRegister.h"

using talvek_emu::Fault;
using talvek_emu::FaultKind;

TEST(Service, KeyCodeKeepsItsLowSixteenBits) {
    Register reg;
    // 0x10108 is sent as 0x0108: only the low 16 bits reach the register, as one parameter in a
    // 16-byte frame.
    EXPECT_EQ(0, qv_talvek_send_key(reg.dev, 0x10108));
    EXPECT_EQ(0, qv_talvek_send_key(reg.dev, 0x31));
    EXPECT_EQ((std::vector<uint16_t>{0x0108, 0x31}), reg.emu.keys());
    const auto requests = reg.emu.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(16u, requests[0].frame.size());
    EXPECT_EQ(0xD1, requests[0].command);
    EXPECT_EQ(std::vector<uint32_t>{0x0108}, requests[0].params);
}

TEST(Service, RefusedKeyGivesNoReply) {
    Register reg;
    // A key the emulator refuses comes back as NO_REPLY, not a separate code.
    reg.emu.refuseKey(0x105);
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_send_key(reg.dev, 0x105));
}

TEST(Service, TextLengthKeepsItsLowSixteenBits) {
    Register reg;
    const uint8_t text[] = "abcdefgh";
    // Length 0x10005 is sent as 5, so five bytes follow the 16-byte frame, 21 in all; length 0
    // sends the bare frame.
    EXPECT_EQ(0, qv_talvek_send_string(reg.dev, text, 0x10005));
    EXPECT_EQ(0, qv_talvek_send_string(reg.dev, text, 0));
    EXPECT_EQ((std::vector<std::string>{"abcde", ""}), reg.emu.texts());
    const auto requests = reg.emu.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(21u, requests[0].frame.size());
    EXPECT_EQ(std::vector<uint32_t>{5}, requests[0].params);
    EXPECT_EQ(16u, requests[1].frame.size());
    EXPECT_EQ(std::vector<uint32_t>{0}, requests[1].params);
}

TEST(Service, SyncValueTravelsWholeBothWays) {
    Register reg;
    // -2 reaches the register as 0xFFFFFFFE and comes back as -2, with no sign or width loss.
    EXPECT_EQ(0, qv_talvek_set_sync(reg.dev, -2));
    EXPECT_EQ(0xFFFFFFFEu, reg.emu.syncValue());
    int32_t value = 0;
    EXPECT_EQ(0, qv_talvek_get_sync(reg.dev, &value));
    EXPECT_EQ(-2, value);
}

TEST(Service, FailedGetSyncLeavesTheIntegerAlone) {
    Register reg;
    reg.emu.injectFault(Fault{FaultKind::BadCrc});
    int32_t value = 1234;
    // A failed reply leaves the output integer untouched instead of zeroing it.
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_get_sync(reg.dev, &value));
    EXPECT_EQ(1234, value);
}

TEST(Service, KeyLogIsCopiedOnlyWhenWhole) {
    Register reg;
    const Bytes log = pattern(TALVEK_KEYLOG_SIZE, 9);
    reg.emu.setKeyLog(log);
    Bytes buf(TALVEK_KEYLOG_SIZE, 0);
    EXPECT_EQ(0, qv_talvek_get_keylog(reg.dev, buf.data()));
    EXPECT_EQ(log, buf);

    // A plain status reply carries no log at all.
    reg.emu.injectFault(Fault{FaultKind::BadStatus, 0, 0});
    // Even status 0 counts as failure here, and the buffer keeps its 0x5A.
    Bytes untouched(TALVEK_KEYLOG_SIZE, 0x5A);
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_get_keylog(reg.dev, untouched.data()));
    EXPECT_EQ(Bytes(TALVEK_KEYLOG_SIZE, 0x5A), untouched);
}

TEST(Service, KeyLogReplyOneByteShortIsRefused) {
    // The first scripted reply answers the information block request that open sends; the second
    // is a key log reply one byte short.
    ScriptedRegister peer({infoReply(), makeFrame(0xD5, {0}, Bytes(TALVEK_KEYLOG_SIZE - 1, 0x33))});
    QV_TALVEK dev = qv_talvek_open("127.0.0.1", peer.port());
    Bytes untouched(TALVEK_KEYLOG_SIZE, 0x5A);
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_get_keylog(dev, untouched.data()));
    EXPECT_EQ(Bytes(TALVEK_KEYLOG_SIZE, 0x5A), untouched);
    qv_talvek_close(dev);
}

TEST(Service, NullArgumentsSendNothing) {
    Register reg;
    // Null outputs or a null session return 0 without sending anything.
    EXPECT_EQ(0, qv_talvek_get_keylog(reg.dev, nullptr));
    EXPECT_EQ(0, qv_talvek_get_sync(reg.dev, nullptr));
    EXPECT_EQ(0, qv_talvek_send_string(reg.dev, nullptr, 3));
    EXPECT_EQ(0, qv_talvek_send_key(nullptr, 0x31));
    EXPECT_TRUE(reg.sent().empty());
}

TEST(Service, LostConnectionEndsTheUnlimitedWait) {
    Register reg;
    reg.emu.injectFault(Fault{FaultKind::DropConnection});
    // A dropped connection ends the wait with NO_REPLY although the wait has no time limit.
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_send_key(reg.dev, 0x31));
}

TEST(Service, SessionThatNeverConnectedSendsNothing) {
    QV_TALVEK dev = qv_talvek_open("127.0.0.1", unusedPort());
    int32_t value = 77;
    // With no connection, operations fail with NO_REPLY and get_sync leaves value at 77.
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_send_key(dev, 0x31));
    EXPECT_EQ(QV_TALVEK_NO_REPLY, qv_talvek_get_sync(dev, &value));
    EXPECT_EQ(77, value);
    qv_talvek_close(dev);
}
