// The fuzzer's bytes read from the front, little-endian, so that a seed can
// be written by hand (see seeds.py): a choice in a range takes as many bytes
// as the range needs, and a read past the end gives zeros.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class Input {
public:
    Input(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}

    size_t remaining() const { return size_t(end_ - p_); }

    uint64_t take(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(p_ < end_ ? *p_++ : 0) << (8 * i);
        return v;
    }
    uint8_t u8() { return uint8_t(take(1)); }
    uint16_t u16() { return uint16_t(take(2)); }
    uint32_t u32() { return uint32_t(take(4)); }
    bool flag() { return (u8() & 1) != 0; }

    // lo..hi: 1 byte for a span below 256, 2 below 65536, else 4 (8 for a 64-bit span).
    uint64_t range(uint64_t lo, uint64_t hi) {
        const uint64_t span = hi - lo;
        if (span == 0) return lo;
        const int bytes = span < 0x100 ? 1 : span < 0x10000 ? 2 : span < 0x100000000ull ? 4 : 8;
        const uint64_t v = take(bytes);
        return span == UINT64_MAX ? v : lo + v % (span + 1);
    }

    // n bytes, fewer when the input ends.
    std::vector<uint8_t> bytes(size_t n) {
        n = std::min(n, remaining());
        std::vector<uint8_t> v(p_, p_ + n);
        p_ += n;
        return v;
    }
    // A length in 0..max first (as `range` reads it), then that many bytes.
    std::vector<uint8_t> sized(size_t max) { return bytes(size_t(range(0, max))); }
    std::vector<uint8_t> rest() { return bytes(remaining()); }

private:
    const uint8_t *p_;
    const uint8_t *end_;
};
