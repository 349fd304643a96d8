// The device session and the block operations every record family is built on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvip.h"
#include "qvtalvek.h"

struct Device {
    QV_IP connection = nullptr;
    // Non-zero when the session could not be set up by the library itself
    // (out of memory); reported in place of the connection's error.
    int32_t ownError = 0;
    bool connected = false;  // the connection was up when the session opened

    uint16_t infoWord = 0;
    uint16_t settingsStart = 0, settingsCount = 0;
    uint16_t region3Start = 0, region3Count = 0;
    uint16_t region4Start = 0, region4Count = 0;
    uint16_t goodsStart = 0, goodsCount = 0;

    uint8_t *reply = nullptr;
    uint32_t replySize = 0;

    // Links of the library's list of open sessions.
    Device *prev = nullptr;
    Device *next = nullptr;
};

namespace talvek {

constexpr uint16_t FRAME_MAGIC = 0xBEEF;
constexpr size_t FRAME_HEADER = 12;  // magic, length, crc, command, parameter count
constexpr uint8_t CMD_READ = 0xC2;
constexpr uint8_t CMD_WRITE = 0xC3;
constexpr uint8_t CMD_ERASE = 0xC4;
constexpr uint8_t CMD_STATUS = 0xAC;

// Builds one request frame, exchanges it and judges the reply.
// `received` gets the reply's byte count. Returns check_reply's verdict,
// or -2 when the request could not be built (nothing is sent then).
int32_t exchange(Device *dev, uint8_t command, const uint32_t *params, uint8_t paramCount,
                 const uint8_t *data, uint32_t dataLength, uint32_t timeoutMs,
                 uint32_t *received);

// 0 when the `received` bytes in the reply buffer form an acceptable reply, else -2.
int32_t check_reply(const Device *dev, uint32_t received);

// Offset of the data that follows the reply's parameters; the bytes from
// there to `received` are the reply's data.
uint32_t reply_data_offset(const Device *dev);

int32_t read_blocks(Device *dev, uint8_t *dest, uint32_t first, uint32_t count);
int32_t write_blocks(Device *dev, const uint8_t *src, uint32_t first, uint32_t count);
int32_t erase_blocks(Device *dev, uint32_t first, uint32_t count);
int32_t read_info(Device *dev);

// Little-endian fields at any alignment.
inline uint16_t get_le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get_le32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t get_le64(const uint8_t *p) {
    return uint64_t(get_le32(p)) | (uint64_t(get_le32(p + 4)) << 32);
}
inline void put_le16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put_le32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void put_le64(uint8_t *p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace talvek
