/*
 * Reaches the settings area through the generic block calls, adding the area's first block to each
 * relative block number. The span calls read one block into a scratch copy and move only the
 * listed byte ranges, so a span write keeps the rest of the block as stored.
 */
#include "Settings.h"

#include <cstring>

#include "Device.h"

namespace talvek {

namespace {

// Relative block 2 of an area starting at block 40 is block 42.
uint32_t absolute(const Device *dev, uint32_t block) { return uint32_t(dev->settingsStart) + block; }

}  // namespace

int32_t read_settings_blocks(Device *dev, uint32_t block, uint32_t count, uint8_t *dest) {
    if (dev == nullptr || dest == nullptr) return QV_TALVEK_OK;
    if (dev->settingsCount == 0) return QV_TALVEK_NO_AREA;
    return read_blocks(dev, dest, absolute(dev, block), count);
}

int32_t write_settings_blocks(Device *dev, uint32_t block, uint32_t count, const uint8_t *src) {
    if (dev == nullptr || src == nullptr) return QV_TALVEK_OK;
    if (dev->settingsCount == 0) return QV_TALVEK_NO_AREA;
    return write_blocks(dev, src, absolute(dev, block), count);
}

int32_t read_settings_spans(Device *dev, uint32_t block, uint8_t *dest, const BlockSpan *spans,
                            size_t spanCount) {
    if (dev == nullptr || dest == nullptr) return QV_TALVEK_OK;
    if (dev->settingsCount == 0) return QV_TALVEK_NO_AREA;
    uint8_t scratch[TALVEK_BLOCK_SIZE];
    const int32_t result = read_blocks(dev, scratch, absolute(dev, block), 1);
    if (result != QV_TALVEK_OK) return result;
    // A span of {4, 0, 12} copies bytes 4 to 15 of the block to the start of dest.
    for (size_t i = 0; i < spanCount; ++i)
        std::memcpy(dest + spans[i].buffer, scratch + spans[i].block, spans[i].length);
    return QV_TALVEK_OK;
}

int32_t write_settings_spans(Device *dev, uint32_t block, const uint8_t *src,
                             const BlockSpan *spans, size_t spanCount) {
    if (dev == nullptr || src == nullptr) return QV_TALVEK_OK;
    if (dev->settingsCount == 0) return QV_TALVEK_NO_AREA;
    uint8_t scratch[TALVEK_BLOCK_SIZE];
    const int32_t result = read_blocks(dev, scratch, absolute(dev, block), 1);
    if (result != QV_TALVEK_OK) return result;
    // Spans are applied in order, so a later overlapping span wins.
    for (size_t i = 0; i < spanCount; ++i)
        std::memcpy(scratch + spans[i].block, src + spans[i].buffer, spans[i].length);
    return write_blocks(dev, scratch, absolute(dev, block), 1);
}

}  // namespace talvek
