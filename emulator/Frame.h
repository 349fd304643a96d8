// Frames of the register's protocol: magic 0xBEEF, 32-bit length of the bytes
// from offset 10, CRC-32 of those bytes, command, parameter count, 32-bit
// parameters, data. Everything little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvek_emu {

constexpr uint16_t kFrameMagic = 0xBEEF;
constexpr size_t kFrameHeader = 10;  // magic, length, crc
constexpr uint8_t kStatusReply = 0xAC;

uint16_t getU16(const uint8_t *p);
uint32_t getU32(const uint8_t *p);
void putU16(uint8_t *p, uint16_t value);
void putU32(uint8_t *p, uint32_t value);

std::vector<uint8_t> buildFrame(uint8_t command, const std::vector<uint32_t> &params,
                                const uint8_t *data = nullptr, size_t dataSize = 0);
std::vector<uint8_t> statusFrame(uint32_t status);

// Rewrites the length and CRC fields after the body was changed.
void resealFrame(std::vector<uint8_t> &frame);

}  // namespace talvek_emu
