// An emulator on a free port with one raw client connected to it.
#pragma once

#include "Emulator.h"
#include "RawClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace emu_test {

constexpr uint8_t kStatus = 0xAC;

// A frame whose magic, length and CRC fields are right.
inline bool wellFormed(const Bytes &reply) {
    return reply.size() >= 12 && reply[0] == 0xEF && reply[1] == 0xBE && le32(reply, 2) == reply.size() - 10 &&
           le32(reply, 6) == testCrc32(reply.data() + 10, reply.size() - 10);
}

inline uint32_t statusOf(const Bytes &reply) {
    EXPECT_TRUE(wellFormed(reply));
    EXPECT_EQ(reply.size(), 16u);
    return reply.size() >= 16 && reply[10] == kStatus ? le32(reply, 12) : 0xDEADBEEF;
}

inline Bytes pattern(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(emu.start(0));
        client = std::make_unique<RawClient>(emu.port());
        ASSERT_TRUE(client->connected());
    }

    talvek_emu::Emulator emu;
    std::unique_ptr<RawClient> client;
};

}  // namespace emu_test
