/*
 * Little-endian readers and writers for frame fields, plus frame assembly: buildFrame places the
 * magic, command, parameter count, parameters and data, then resealFrame fills in length and CRC.
 * Any later change to the body needs another resealFrame, as the block faults in bendReply do.
 */
#include "Frame.h"

#include "Crc32.h"

namespace talvek_emu {

uint16_t getU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t getU32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void putU16(uint8_t *p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

void putU32(uint8_t *p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> buildFrame(uint8_t command, const std::vector<uint32_t> &params,
                                const uint8_t *data, size_t dataSize) {
    // Example: statusFrame gives 10 + 2 + 4 = 16 bytes, with a body length of 6.
    std::vector<uint8_t> frame(kFrameHeader + 2 + 4 * params.size() + dataSize);
    putU16(&frame[0], kFrameMagic);
    frame[10] = command;
    frame[11] = uint8_t(params.size());
    for (size_t i = 0; i < params.size(); ++i) putU32(&frame[12 + 4 * i], params[i]);
    if (dataSize) std::copy(data, data + dataSize, frame.begin() + 12 + 4 * params.size());
    resealFrame(frame);
    return frame;
}

std::vector<uint8_t> statusFrame(uint32_t status) { return buildFrame(kStatusReply, {status}); }

void resealFrame(std::vector<uint8_t> &frame) {
    // Precondition: the frame holds at least the ten-byte header; the CRC covers exactly the
    // length bytes after it.
    const size_t body = frame.size() - kFrameHeader;
    putU32(&frame[2], uint32_t(body));
    putU32(&frame[6], crc32(frame.data() + kFrameHeader, body));
}

}  // namespace talvek_emu
