// Block requests, refused requests, framing across TCP pieces, the record of
// requests and the life of connections.
#include "EmulatorFixture.h"

namespace emu_test {
namespace {

TEST_F(EmulatorTest, ReadReturnsMemory) {
    // Two blocks are placed straight into memory. The reply has command 0xC2, one parameter with
    // the value 2 (the block count) and then the data.
    const Bytes data = pattern(512, 3);
    emu.writeBlocks(40, data);
    const Bytes reply = client->exchange(frame(0xC2, {40, 2}));
    ASSERT_TRUE(wellFormed(reply));
    ASSERT_EQ(reply.size(), 16u + 512u);
    EXPECT_EQ(reply[10], 0xC2);
    EXPECT_EQ(reply[11], 1);
    EXPECT_EQ(le32(reply, 12), 2u);
    EXPECT_EQ(Bytes(reply.begin() + 16, reply.end()), data);
}

TEST_F(EmulatorTest, WriteThenReadBackThenErase) {
    const Bytes data = pattern(3 * 256, 11);
    EXPECT_EQ(statusOf(client->exchange(frame(0xC3, {100, 3}, data))), 0u);
    EXPECT_EQ(emu.readBlocks(100, 3), data);
    const Bytes reply = client->exchange(frame(0xC2, {100, 3}));
    ASSERT_EQ(reply.size(), 16u + data.size());
    EXPECT_EQ(Bytes(reply.begin() + 16, reply.end()), data);

    // Erasing block 101 fills it with 0xFF and leaves blocks 100 and 102 as written.
    EXPECT_EQ(statusOf(client->exchange(frame(0xC4, {101, 1}))), 0u);
    EXPECT_EQ(emu.readBlocks(101, 1), Bytes(256, 0xFF));
    EXPECT_EQ(emu.readBlocks(100, 1), Bytes(data.begin(), data.begin() + 256));
    EXPECT_EQ(emu.readBlocks(102, 1), Bytes(data.begin() + 512, data.end()));
}

// what labels a failure message, request is the exact frame sent, and status is the value the
// reply must carry.
struct Refusal {
    const char *what;
    Bytes request;
    uint32_t status;
};

class RefusedRequestTest : public EmulatorTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedRequestTest, GetsNonZeroStatusAndLeavesConnectionUsable) {
    // The whole 532-block memory is compared before and after the request, so a refused request
    // changes nothing. A read afterwards shows the connection still serves.
    const Bytes before = emu.readBlocks(0, 532);
    EXPECT_EQ(statusOf(client->exchange(GetParam().request)), GetParam().status) << GetParam().what;
    EXPECT_EQ(emu.readBlocks(0, 532), before);
    EXPECT_EQ(client->exchange(frame(0xC2, {0, 1})).size(), 16u + 256u);
}

// Takes the bytes by value and flips bit 6 of one byte in the copy.
Bytes withFlippedByte(Bytes bytes, size_t at) {
    bytes[at] ^= 0x40;
    return bytes;
}

// Cases: 530 + 3 and 531 + 2 both reach block 533, and 0xFFFFFFFF + 2 wraps to 1 in 32 bits yet
// must still be refused. A write of 511 bytes falls short of 2 * 256. Byte 13 lies in the first
// parameter (bytes 12 to 15), so the body no longer matches its CRC, and byte 7 lies in the CRC
// field itself (bytes 6 to 9).
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequestTest,
    ::testing::Values(
        Refusal{"read past the end", frame(0xC2, {530, 3}), talvek_emu::kStatusOutOfMemory},
        Refusal{"read wrapping around", frame(0xC2, {0xFFFFFFFF, 2}), talvek_emu::kStatusOutOfMemory},
        Refusal{"write past the end", frame(0xC3, {531, 2}, Bytes(512, 1)), talvek_emu::kStatusOutOfMemory},
        Refusal{"erase past the end", frame(0xC4, {1, 600}), talvek_emu::kStatusOutOfMemory},
        Refusal{"write data short of its count", frame(0xC3, {40, 2}, Bytes(511, 1)),
                talvek_emu::kStatusBadParameters},
        Refusal{"read without count", frame(0xC2, {40}), talvek_emu::kStatusBadParameters},
        Refusal{"unknown command", frame(0x99, {1, 2}), talvek_emu::kStatusUnknownCommand},
        Refusal{"damaged parameter", withFlippedByte(frame(0xC4, {40, 1}), 13), talvek_emu::kStatusBadCrc},
        Refusal{"damaged CRC field", withFlippedByte(frame(0xC4, {40, 1}), 7), talvek_emu::kStatusBadCrc}));

TEST_F(EmulatorTest, BadMagicIsRefused) {
    Bytes request = frame(0xC4, {40, 1});
    // Only the second magic byte changes. The erase must not run, so block 40 keeps its 0xFF fill.
    request[1] = 0xBF;
    EXPECT_EQ(statusOf(client->exchange(request)), talvek_emu::kStatusBadMagic);
    EXPECT_EQ(emu.readBlocks(40, 1), Bytes(256, 0xFF));
}

TEST_F(EmulatorTest, LengthTooSmallForItsParametersIsRefused) {
    Bytes request = frame(0xC4, {40, 1});
    // The 10-byte body cannot hold 2 + 3 * 4 = 14 bytes. The CRC is recomputed over the body and
    // stored at bytes 6 to 9, so the length check is the only one that can fail.
    request[11] = 3;  // three parameters announced, two sent
    const uint32_t crc = testCrc32(request.data() + 10, request.size() - 10);
    for (int i = 0; i < 4; ++i) request[6 + i] = uint8_t(crc >> (8 * i));
    EXPECT_EQ(statusOf(client->exchange(request)), talvek_emu::kStatusBadLength);
}

TEST_F(EmulatorTest, RequestInSeveralPiecesIsServed) {
    const Bytes data = pattern(1024, 5);
    const Bytes request = frame(0xC3, {200, 4}, data);
    size_t from = 0;
    // The 1044-byte request is cut inside the length field (5), inside the first parameter (13),
    // inside the data (600) and at its end.
    for (size_t cut : {size_t(5), size_t(13), size_t(600), request.size()}) {
        ASSERT_TRUE(client->send(Bytes(request.begin() + ptrdiff_t(from), request.begin() + ptrdiff_t(cut))));
        from = cut;
    }
    EXPECT_EQ(statusOf(client->receiveFrame()), 0u);
    EXPECT_EQ(emu.readBlocks(200, 4), data);
}

TEST_F(EmulatorTest, TwoRequestsInOnePieceGetTwoReplies) {
    // 0xD3 sets the sync value to 7 and 0xD4 reads it back, so the second reply carrying 7 shows
    // the two frames were served in order.
    Bytes both = frame(0xD3, {7});
    const Bytes second = frame(0xD4, {0});
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_TRUE(client->send(both));
    EXPECT_EQ(statusOf(client->receiveFrame()), 0u);
    const Bytes reply = client->receiveFrame();
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(le32(reply, 12), 7u);
}

TEST_F(EmulatorTest, LiteralReadOfBlocksFiveToEight) {
    const Bytes literal = {0xEF, 0xBE, 0x0A, 0x00, 0x00, 0x00, 0x5F, 0x07, 0xB4, 0x76,
                           0xC2, 0x02, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
    // Checking frame() against the literal bytes pins both the test's framing and the emulator's
    // answer. The reply is 16 + 4 * 256 = 1040 bytes.
    ASSERT_EQ(frame(0xC2, {5, 4}), literal);  // the test's own framing agrees
    const Bytes data = pattern(1024, 9);
    emu.writeBlocks(5, data);
    const Bytes reply = client->exchange(literal);
    ASSERT_TRUE(wellFormed(reply));
    ASSERT_EQ(reply.size(), 1040u);
    EXPECT_EQ(reply[10], 0xC2);
    EXPECT_EQ(le32(reply, 12), 4u);
    EXPECT_EQ(Bytes(reply.begin() + 16, reply.end()), data);
}

TEST_F(EmulatorTest, RecordsEveryRequestAlsoMalformedOnes) {
    const Bytes write = frame(0xC3, {50, 1}, pattern(256, 1));
    Bytes damaged = frame(0xC4, {50, 1});
    // Byte 15 lies in the first parameter, so the CRC no longer matches. The request is still
    // recorded with its raw frame and its command.
    damaged[15] ^= 1;
    EXPECT_EQ(statusOf(client->exchange(write)), 0u);
    EXPECT_NE(statusOf(client->exchange(damaged)), 0u);
    ASSERT_TRUE(emu.waitForRequests(2, 3000));
    const auto requests = emu.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].frame, write);
    EXPECT_EQ(requests[0].command, 0xC3);
    EXPECT_EQ(requests[0].params, (std::vector<uint32_t>{50, 1}));
    EXPECT_EQ(requests[0].data, pattern(256, 1));
    EXPECT_EQ(requests[1].frame, damaged);
    EXPECT_EQ(requests[1].command, 0xC4);
    EXPECT_EQ(emu.readBlocks(50, 1), pattern(256, 1));  // the damaged erase was not applied

    // After clearRequests, a 1 ms wait for one request must time out.
    emu.clearRequests();
    EXPECT_TRUE(emu.requests().empty());
    EXPECT_FALSE(emu.waitForRequests(1, 1));
}

TEST_F(EmulatorTest, ServesSeveralConnectionsAndStopClosesThem) {
    RawClient second(emu.port());
    ASSERT_TRUE(second.connected());
    EXPECT_EQ(second.exchange(frame(0xC2, {0, 1})).size(), 272u);
    EXPECT_EQ(client->exchange(frame(0xC2, {1, 1})).size(), 272u);
    EXPECT_EQ(emu.connectionsAccepted(), 2);
    EXPECT_EQ(emu.connectionsOpen(), 2);

    // stop() closes both open connections, which the clients see as an orderly end of file, and
    // the port refuses new connects.
    emu.stop();
    EXPECT_TRUE(client->closedByPeer());
    EXPECT_TRUE(second.closedByPeer());
    EXPECT_EQ(emu.connectionsOpen(), 0);
    EXPECT_FALSE(RawClient(emu.port()).connected());
}

// answer() is the request handling without a socket (the fuzz target drives
// it): the same bytes a connection sends back, and the request recorded.
TEST_F(EmulatorTest, AnswerGivesWhatAConnectionSends) {
    // direct is never started, and answer() on it must give the same bytes as the running
    // emulator. The cases include a read past the end and a command with no parameters.
    talvek_emu::Emulator direct;
    const struct {
        uint8_t command;
        std::vector<uint32_t> params;
        Bytes data;
    } requests[] = {
        {0xC3, {3, 1}, pattern(256, 5)},
        {0xC2, {3, 1}, {}},
        {0xD3, {77}, {}},
        {0xD4, {0}, {}},
        {0xC2, {531, 2}, {}},
        {0x01, {}, {}},
    };
    size_t recorded = 0;
    for (const auto &r : requests) {
        talvek_emu::Request request;
        request.frame = frame(r.command, r.params, r.data);
        request.command = r.command;
        request.params = r.params;
        request.data = r.data;
        EXPECT_EQ(direct.answer(request, talvek_emu::kStatusOk), client->exchange(request.frame))
            << int(r.command);
        // Each answer() call adds one recorded request.
        EXPECT_EQ(direct.requests().size(), ++recorded);
    }
    // A frame the connection found malformed gets its status, whatever it asks.
    talvek_emu::Request bad;
    // bad carries no frame or parameters. The reply holds only the given status.
    bad.command = 0xC2;
    EXPECT_EQ(direct.answer(bad, talvek_emu::kStatusBadCrc), frame(kStatus, {talvek_emu::kStatusBadCrc}));
}

TEST(EmulatorLifecycle, RestartsAndRefusesABusyPort) {
    talvek_emu::Emulator first;
    ASSERT_TRUE(first.start(0));
    talvek_emu::Emulator second;
    // The second emulator cannot take the first one's port. Stopping twice must do no harm, and
    // after stop the first emulator can start again on a new port.
    EXPECT_FALSE(second.start(first.port()));
    first.stop();
    first.stop();
    ASSERT_TRUE(first.start(0));
    RawClient client(first.port());
    EXPECT_EQ(client.exchange(frame(0xC2, {0, 1})).size(), 272u);
}

}  // namespace
}  // namespace emu_test
