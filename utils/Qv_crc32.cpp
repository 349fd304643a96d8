// CRC-32 of ISO-HDLC / IEEE 802.3 (reflected 0xEDB88320), the checksum on the wire.
// Eight bytes a step through eight tables ("slicing-by-8"): every reply is
// checked, and a byte at a time cost more than the reply's trip through the
// socket.
#include "qvutils.h"

#include <array>
#include <cstddef>

namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    // t[k][i]: the CRC of byte i followed by k zero bytes.
    for (std::size_t k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Tables kTables = makeTables();

inline uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

extern "C" QV_API uint32_t qv_crc32(const uint8_t *data, uint32_t length)
{
    if (!data || length == 0)
        return 0;
    uint32_t crc = 0xFFFFFFFFu;
    const auto &t = kTables;
    for (; length >= 8; data += 8, length -= 8) {
        const uint32_t lo = le32(data) ^ crc;
        const uint32_t hi = le32(data + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; length > 0; ++data, --length)
        crc = (crc >> 8) ^ t[0][(crc ^ *data) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}
