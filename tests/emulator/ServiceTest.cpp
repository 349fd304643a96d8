// Key presses, texts, the synchronisation value and the key log.
#include "EmulatorFixture.h"

namespace emu_test {
namespace {

TEST_F(EmulatorTest, KeyPressesAreRecordedAndRefusedKeysAreNot) {
    // The refused key gets its status and stays out of keys(). The accepted keys keep their order.
    emu.refuseKey(0x0105);
    EXPECT_EQ(statusOf(client->exchange(frame(0xD1, {0x31}))), 0u);
    EXPECT_EQ(statusOf(client->exchange(frame(0xD1, {0x0105}))), talvek_emu::kStatusKeyRefused);
    EXPECT_EQ(statusOf(client->exchange(frame(0xD1, {0x0108}))), 0u);
    EXPECT_EQ(emu.keys(), (std::vector<uint16_t>{0x31, 0x0108}));
}

TEST_F(EmulatorTest, TextsAreRecordedWhenTheirLengthMatches) {
    // The parameter gives the text length, and the bytes are stored as sent, 0xC0 included.
    const Bytes hello = {'H', 'e', 'l', 'l', 'o', 0xC0};
    EXPECT_EQ(statusOf(client->exchange(frame(0xD2, {6}, hello))), 0u);
    EXPECT_EQ(statusOf(client->exchange(frame(0xD2, {0}))), 0u);
    // A length of 7 with 6 bytes is refused and not recorded. The zero-length text is recorded as
    // an empty string.
    EXPECT_EQ(statusOf(client->exchange(frame(0xD2, {7}, hello))), talvek_emu::kStatusBadParameters);
    EXPECT_EQ(emu.texts(), (std::vector<std::string>{"Hello\xC0", ""}));
}

TEST_F(EmulatorTest, SyncValueIsSetAndReadBack) {
    // 0xFFFFFFFE takes the value close to the top of the 32-bit range, so all four bytes must
    // survive.
    EXPECT_EQ(statusOf(client->exchange(frame(0xD3, {0xFFFFFFFE}))), 0u);
    EXPECT_EQ(emu.syncValue(), 0xFFFFFFFEu);
    const Bytes reply = client->exchange(frame(0xD4, {0}));
    ASSERT_TRUE(wellFormed(reply));
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(reply[10], 0xD4);
    EXPECT_EQ(reply[11], 1);
    EXPECT_EQ(le32(reply, 12), 0xFFFFFFFEu);
}

TEST_F(EmulatorTest, KeyLogComesBackWhole) {
    const Bytes log = pattern(2000, 13);
    emu.setKeyLog(log);
    // The reply's one parameter is 0 and is followed by all 2000 log bytes, 2016 in all.
    const Bytes reply = client->exchange(frame(0xD5, {0}));
    ASSERT_TRUE(wellFormed(reply));
    ASSERT_EQ(reply.size(), 2016u);
    EXPECT_EQ(reply[10], 0xD5);
    EXPECT_EQ(reply[11], 1);
    EXPECT_EQ(le32(reply, 12), 0u);
    EXPECT_EQ(Bytes(reply.begin() + 16, reply.end()), log);
}

}  // namespace
}  // namespace emu_test
