// Barcode digits as packed BCD, and the check byte of a packed record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvek {

// Writes exactly n bytes: the text's first 2n characters at most, right-aligned,
// a lone leading digit as 0xF<d>, unused leading bytes 0xFF.
// Reads the text only up to its terminator or 2n characters, whichever comes first.
void pack_bcd(const char *text, uint8_t *dest, size_t n);

// Turns n packed bytes into digit text. `plain` gives the digits alone; otherwise
// the check digit of the digits is appended. At most destSize - 1 characters are
// written, always followed by a terminator. Without any digit dest is untouched.
void unpack_bcd(const uint8_t *src, char *dest, size_t n, bool plain, size_t destSize);

// XOR of every byte of the record but the last (where the check byte goes).
uint8_t xor_check(const uint8_t *record, size_t length);

// Copies the text up to its first zero byte, at most `limit` bytes; returns the count.
size_t copy_text(uint8_t *dest, const char *text, size_t limit);

// The reverse: packed text up to its first zero byte, at most `limit` bytes,
// into a record field the caller has zeroed (so it stays terminated).
void unpack_text(char *dest, const uint8_t *src, size_t limit);

}  // namespace talvek
