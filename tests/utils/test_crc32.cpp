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
    EXPECT_EQ(qv_crc32(nullptr, 0), 0u);
}

}  // namespace
