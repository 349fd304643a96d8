/*
 * Builds request frames in place and supplies the buffer they are built in, kept inline up to 1044
 * bytes and heap-allocated beyond that.
 */
#include "Frame.h"

#include <cstring>
#include <new>

#include "Device.h"
#include "qvutils.h"

namespace talvek {

void build_frame(uint8_t *out, uint8_t command, const uint32_t *params, uint8_t paramCount,
                 const uint8_t *data, uint32_t dataLength) {
    const size_t size = frame_size(paramCount, dataLength);
    // The length counts the bytes from the command on, the span the CRC covers; two parameters and
    // no data give 20 and 10.
    const uint32_t length = uint32_t(size - 10);
    put_le16(out, FRAME_MAGIC);
    put_le32(out + 2, length);
    out[10] = command;
    out[11] = paramCount;
    for (uint8_t i = 0; i < paramCount; ++i) put_le32(out + 12 + 4 * i, params[i]);
    if (dataLength > 0) std::memcpy(out + 12 + 4 * size_t(paramCount), data, dataLength);
    put_le32(out + 6, qv_crc32(out + 10, length));
}

FrameBuffer::FrameBuffer(size_t size) : size_(size) {
    if (size <= INLINE_SIZE) {
        bytes_ = inline_;
    } else {
        heap_ = new (std::nothrow) uint8_t[size];
        bytes_ = heap_;
    }
}

FrameBuffer::~FrameBuffer() { delete[] heap_; }

}  // namespace talvek
