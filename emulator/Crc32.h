// CRC-32 (reflected, polynomial 0xEDB88320, init and final XOR 0xFFFFFFFF),
// kept apart from the utility library's so that a fault cannot hide in both.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvek_emu {

uint32_t crc32(const uint8_t *bytes, size_t size);

}  // namespace talvek_emu
