/*
 * Reference frame arithmetic written independently of the library: a bitwise CRC-32, little-endian
 * field access, and building, sealing and checking frames. A frame is magic at bytes 0-1, length
 * at 2-5, CRC at 6-9, command at 10, parameter count at 11, then 4-byte parameters and data.
 */
#include "RefFrame.h"

namespace ref {

uint32_t crc32(const uint8_t *data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The mask is all ones only when the low bit is set, so the reflected polynomial is XORed
        // in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_le32(uint8_t *p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

Bytes frame(uint8_t command, const std::vector<uint32_t> &params, const Bytes &data) {
    Bytes f(12 + 4 * params.size());
    f[10] = command;
    f[11] = uint8_t(params.size());
    for (size_t i = 0; i < params.size(); ++i) put_le32(&f[12 + 4 * i], params[i]);
    f.insert(f.end(), data.begin(), data.end());
    // Sealing comes last so that the length and CRC cover the appended data.
    seal(f, true, true, true);
    return f;
}

void seal(Bytes &f, bool magic, bool length, bool crc) {
    if (f.size() < 10) return;
    if (magic) {
        f[0] = 0xEF;
        f[1] = 0xBE;
    }
    // The length counts bytes from offset 10: a 16-byte frame stores 6.
    if (length) put_le32(&f[2], uint32_t(f.size() - 10));
    if (crc) put_le32(&f[6], crc32(f.data() + 10, f.size() - 10));
}

bool well_formed(const uint8_t *f, size_t size) {
    if (size < 12 || f[0] != 0xEF || f[1] != 0xBE) return false;
    if (le32(f + 2) != size - 10) return false;
    if (crc32(f + 10, size - 10) != le32(f + 6)) return false;
    return data_offset(f) <= size;
}

bool acceptable_reply(const uint8_t *r, size_t size) {
    if (size < 16 || r[0] != 0xEF || r[1] != 0xBE) return false;
    if (le32(r + 2) != size - 10) return false;
    if (crc32(r + 10, size - 10) != le32(r + 6)) return false;
    const uint32_t param1 = le32(r + 12);
    // Requiring size >= 16 keeps bytes 12-15 readable even when the reply announces no parameters.
    if (r[10] == 0xAC && param1 != 0) return false;
    if (r[10] == 0xC2) {
        // Signed, so an announced offset past the end gives a negative count that never matches;
        // one parameter of 2 puts data at 16, requiring 512 bytes.
        const long long data = (long long)size - (long long)data_offset(r);
        if (data != 256LL * param1) return false;
    }
    return true;
}

}  // namespace ref
