// The frame rules written out a second time, plainly, as the oracle the
// device and emulator targets compare against. Nothing here comes from the
// library or the emulator: a fault shared by both would go unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ref {

using Bytes = std::vector<uint8_t>;

uint32_t crc32(const uint8_t *data, size_t size);  // bit by bit, no table
uint32_t le32(const uint8_t *p);
void put_le32(uint8_t *p, uint32_t value);

Bytes frame(uint8_t command, const std::vector<uint32_t> &params, const Bytes &data = {});

// Puts the right magic, length and/or CRC into a frame of at least 10 bytes,
// so that fuzzed replies reach the checks behind the CRC.
void seal(Bytes &frame, bool magic, bool length, bool crc);

// Magic, length field = size - 10, CRC of the bytes from offset 10, and
// room for the parameters it announces.
bool well_formed(const uint8_t *frame, size_t size);

// The reply check of the device library: at least 16 bytes, magic, length,
// CRC; a status reply 0xAC must carry 0; a block read reply 0xC2 must carry
// 256 x parameter 1 data bytes.
bool acceptable_reply(const uint8_t *reply, size_t size);

// Offset of a frame's data (after its parameters).
inline size_t data_offset(const uint8_t *frame) { return 12 + 4 * size_t(frame[11]); }

}  // namespace ref
