// Goods area: reads and writes by record slot, four 64-byte records a block.
#include <algorithm>
#include <cstring>

#include "Device.h"

using namespace talvek;

namespace {

constexpr uint32_t RECORDS_PER_BLOCK = 4;
// Four blocks of data make a 1044-byte write frame, which is exactly FrameBuffer's inline size.
constexpr uint32_t MAX_BLOCKS_PER_REQUEST = 4;

// -3 without a goods area; -4 when the slots first..first+count-1 reach past
// its end (a write there would land in the memory behind the area).
int32_t check_span(const Device *dev, uint32_t first, uint32_t count) {
    if (dev->goodsCount == 0) return QV_TALVEK_NO_AREA;
    // Callers pass a 16-bit first and a nonzero count, so this cannot wrap. First 10 and count 3
    // end in slot 12, area block 3, so the area needs 4 blocks.
    const uint32_t lastBlock = (first + count - 1) / RECORDS_PER_BLOCK;
    if (lastBlock >= dev->goodsCount) return QV_TALVEK_OUT_OF_RANGE;
    return QV_TALVEK_OK;
}

// Replaces `count` records of one goods block from `slot` on, keeping the others.
int32_t patch_block(Device *dev, uint32_t block, uint32_t slot, const uint8_t *src,
                    uint32_t count) {
    // The block is absolute here, and slot plus count stays within one block's four records;
    // nothing is written when the read fails.
    uint8_t buffer[TALVEK_BLOCK_SIZE];
    const int32_t read = read_blocks(dev, buffer, block, 1);
    if (read != QV_TALVEK_OK) return read;
    std::memcpy(buffer + TALVEK_GOODS_SIZE * slot, src, TALVEK_GOODS_SIZE * size_t(count));
    return write_blocks(dev, buffer, block, 1);
}

}  // namespace

extern "C" {

QV_API int32_t qv_talvek_read_goods(QV_TALVEK dev, uint8_t *dest, uint16_t first, uint16_t count) {
    // A null session or buffer, or no records, returns 0 without sending anything.
    if (dev == nullptr || dest == nullptr || count == 0) return QV_TALVEK_OK;
    const int32_t span = check_span(dev, first, count);
    if (span != QV_TALVEK_OK) return span;

    uint8_t buffer[MAX_BLOCKS_PER_REQUEST * TALVEK_BLOCK_SIZE];
    const uint32_t lastBlock = (uint32_t(first) + count - 1) / RECORDS_PER_BLOCK;
    uint32_t block = first / RECORDS_PER_BLOCK;
    uint32_t skip = first % RECORDS_PER_BLOCK;
    uint32_t wanted = count;
    while (block <= lastBlock) {
        const uint32_t n = std::min(lastBlock - block + 1, MAX_BLOCKS_PER_REQUEST);
        const int32_t result = read_blocks(dev, buffer, uint32_t(dev->goodsStart) + block, n);
        // On failure, dest may already hold the records of earlier requests.
        if (result != QV_TALVEK_OK) return result;
        // The first request skips the records before first. With first 5 and count 10, blocks 1 to
        // 3 go in one request with skip 1, and k = min(10, 11) = 10.
        const uint32_t k = std::min(wanted, RECORDS_PER_BLOCK * n - skip);
        std::memcpy(dest, buffer + TALVEK_GOODS_SIZE * skip, TALVEK_GOODS_SIZE * size_t(k));
        dest += TALVEK_GOODS_SIZE * size_t(k);
        wanted -= k;
        skip = 0;
        block += n;
    }
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_write_goods(QV_TALVEK dev, const uint8_t *src, uint16_t first,
                                     uint16_t count) {
    if (dev == nullptr || src == nullptr || count == 0) return QV_TALVEK_OK;
    const int32_t span = check_span(dev, first, count);
    if (span != QV_TALVEK_OK) return span;

    uint32_t block = uint32_t(dev->goodsStart) + first / RECORDS_PER_BLOCK;
    uint32_t remaining = count;
    const uint32_t headSlot = first % RECORDS_PER_BLOCK;
    // A partial first block is merged into its stored contents. With first 6 and count 9, slots
    // 6-7 patch block 1, slots 8-11 go as the whole block 2, and slots 12-14 patch block 3.
    if (headSlot != 0) {
        const uint32_t head = std::min(remaining, RECORDS_PER_BLOCK - headSlot);
        const int32_t result = patch_block(dev, block, headSlot, src, head);
        if (result != QV_TALVEK_OK) return result;
        src += TALVEK_GOODS_SIZE * size_t(head);
        remaining -= head;
        ++block;
    }
    while (remaining >= RECORDS_PER_BLOCK) {
        const uint32_t n = std::min(remaining / RECORDS_PER_BLOCK, MAX_BLOCKS_PER_REQUEST);
        const int32_t result = write_blocks(dev, src, block, n);
        // A failure here leaves the earlier blocks already written.
        if (result != QV_TALVEK_OK) return result;
        src += TALVEK_BLOCK_SIZE * size_t(n);
        remaining -= RECORDS_PER_BLOCK * n;
        block += n;
    }
    if (remaining > 0) return patch_block(dev, block, 0, src, remaining);
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_erase_goods(QV_TALVEK dev) {
    if (dev == nullptr) return QV_TALVEK_OK;
    if (dev->goodsCount == 0) return QV_TALVEK_NO_AREA;
    // The whole area is erased in one request, without a time limit.
    return erase_blocks(dev, dev->goodsStart, dev->goodsCount);
}

}  // extern "C"
