// Request frames: magic, length, CRC-32, command, parameters, data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvek {

// Size of a frame with `paramCount` parameters and `dataLength` data bytes.
inline size_t frame_size(uint8_t paramCount, uint32_t dataLength) {
    return 12 + 4 * size_t(paramCount) + dataLength;
}

// Writes the whole frame (frame_size bytes) into `out`, CRC last.
void build_frame(uint8_t *out, uint8_t command, const uint32_t *params, uint8_t paramCount,
                 const uint8_t *data, uint32_t dataLength);

// Room for one request frame. A block request of up to four blocks fits
// inline; larger ones (long texts) go to the heap, and a failed allocation
// leaves data() null instead of throwing.
class FrameBuffer {
public:
    explicit FrameBuffer(size_t size);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer &) = delete;
    FrameBuffer &operator=(const FrameBuffer &) = delete;

    uint8_t *data() { return bytes_; }
    size_t size() const { return size_; }

private:
    static constexpr size_t INLINE_SIZE = 12 + 8 + 4 * 256;
    uint8_t inline_[INLINE_SIZE];
    uint8_t *heap_ = nullptr;
    uint8_t *bytes_ = nullptr;
    size_t size_ = 0;
};

}  // namespace talvek
