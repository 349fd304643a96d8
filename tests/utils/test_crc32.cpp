/*
 * Checks qv_crc32 against fixed check values and against a bit-at-a-time reference. The reference
 * is run over every length 1..70 at offsets 0..7, so the eight-byte steps and every byte-wise tail
 * length are used. One 1030-byte span is checked as well.
 */
#include "qvutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CrcCase {
    std::string text;
    uint32_t crc;
};

TEST(Crc32, KnownValues)
{
    const CrcCase cases[] = {
        {"123456789", 0xCBF43926u},
        {"", 0u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
    };
    for (const CrcCase &c : cases) {
        const auto *data = reinterpret_cast<const uint8_t *>(c.text.data());
        EXPECT_EQ(qv_crc32(data, static_cast<uint32_t>(c.text.size())), c.crc) << c.text.size();
    }
    // A null pointer with zero length gives 0, as the empty string does.
    EXPECT_EQ(qv_crc32(nullptr, 0), 0u);
}

// The definition, one bit at a time.
uint32_t bitwiseCrc(const uint8_t *data, size_t length)
{
    // Reflected form: starts from all ones, shifts right, and inverts at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// Every length around the 8-byte steps, at every alignment.
TEST(Crc32, MatchesTheDefinitionForEveryLengthAndAlignment)
{
    uint8_t bytes[1100];
    uint32_t x = 12345;
    for (uint8_t &b : bytes) {
        // A fixed linear congruential sequence, so the bytes are the same every run; 1100 covers
        // offset 3 plus 1030.
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    // Lengths 1..70 take 0..8 eight-byte steps with every tail of 0..7 bytes.
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t length = 1; length <= 70; ++length)
            ASSERT_EQ(qv_crc32(bytes + offset, static_cast<uint32_t>(length)),
                      bitwiseCrc(bytes + offset, length))
                << "offset " << offset << " length " << length;
    // A block read reply's checked part.
    EXPECT_EQ(qv_crc32(bytes + 3, 1030), bitwiseCrc(bytes + 3, 1030));
}

}  // namespace
