/*
 * Byte-level helpers behind record packing: barcode digits to and from packed BCD, the XOR check
 * byte of a record, and fixed-width text copies that stop at a zero byte. Each writes only into
 * buffers the caller supplies and sizes.
 */
#include "Utils.h"

#include <cstring>

namespace talvek {

void pack_bcd(const char *text, uint8_t *dest, size_t n) {
    size_t length = strnlen(text, 2 * n);
    // Example with n = 6 and text "12345": length 5, pad 7, so three 0xFF bytes, then 0xF1 for the
    // odd leftover, then 0x23 and 0x45, six bytes in all.
    size_t pad = 2 * n - length;
    const unsigned char *digit = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; i < pad / 2; ++i) *dest++ = 0xFF;
    if (pad % 2 != 0) {
        *dest++ = uint8_t((*digit++ - 48) | 0xF0);
        --length;
    }
    // After an odd pad has taken one digit, the remaining length is even, so this pair loop uses
    // every digit.
    for (size_t i = 0; i + 1 < length; i += 2, digit += 2)
        *dest++ = uint8_t((digit[0] - 48) * 16 + (digit[1] - 48));
}

void unpack_bcd(const uint8_t *src, char *dest, size_t n, bool plain, size_t destSize) {
    if (destSize == 0) return;
    // Room for 255 bytes of two digits each plus the check digit; n is clamped to 255 so the array
    // cannot be overrun.
    char digits[2 * 255 + 2];
    if (n > 255) n = 255;
    size_t count = 0;
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t byte = src[i];
        // 0xFF bytes are skipped wherever they appear, not only in the leading padding.
        if (byte == 0xFF) continue;
        const unsigned high = byte >> 4, low = byte & 0x0F;
        if (high == 0x0F) {
            digits[count++] = char(48 + low);
            sum = 3 * low;
        } else {
            digits[count++] = char(48 + high);
            digits[count++] = char(48 + low);
            sum += high + 3 * low;
        }
    }
    if (count == 0) return;
    if (!plain) digits[count++] = char(48 + (10 - sum % 10) % 10);
    // The cut to destSize - 1 comes after the check digit is appended, so a short dest loses the
    // check digit first.
    if (count > destSize - 1) count = destSize - 1;
    std::memcpy(dest, digits, count);
    dest[count] = '\0';
}

uint8_t xor_check(const uint8_t *record, size_t length) {
    uint8_t check = 0;
    // The last byte is left out because that is where the check byte is stored; a length of 0 or 1
    // gives 0.
    for (size_t i = 0; i + 1 < length; ++i) check ^= record[i];
    return check;
}

size_t copy_text(uint8_t *dest, const char *text, size_t limit) {
    // No terminator is written; bytes of dest past the copied length keep whatever they held.
    const size_t length = strnlen(text, limit);
    std::memcpy(dest, text, length);
    return length;
}

void unpack_text(char *dest, const uint8_t *src, size_t limit) {
    std::memcpy(dest, src, strnlen(reinterpret_cast<const char *>(src), limit));
}

}  // namespace talvek
