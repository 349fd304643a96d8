// Access to the settings area: whole blocks, or parts of one block kept in
// place by read-modify-write. Blocks are relative to the area's first block.
#pragma once

#include <cstddef>
#include <cstdint>

struct Device;

namespace talvek {

enum SettingsBlock : uint32_t {
    CONFIG_BLOCK = 0,
    ORGINFO_BLOCK = 1,
    USERS_BLOCK = 2,  // and the next one
    DEPTS_BLOCK = 4,
    TAXES_BLOCK = 6,
    HEADER_BLOCK = 7,
    FOOTER_BLOCK = 8,
};

// Bytes [block, block + length) that travel as [buffer, buffer + length) of the caller's record.
struct BlockSpan {
    size_t block;
    size_t buffer;
    size_t length;
};

// Each returns 0 for a null session or buffer and -3 without a settings
// area, before anything is sent.
int32_t read_settings_blocks(Device *dev, uint32_t block, uint32_t count, uint8_t *dest);
int32_t write_settings_blocks(Device *dev, uint32_t block, uint32_t count, const uint8_t *src);
// The caller's buffer is touched only after a successful read.
int32_t read_settings_spans(Device *dev, uint32_t block, uint8_t *dest, const BlockSpan *spans,
                            size_t spanCount);
// Nothing is written when the read of the block fails.
int32_t write_settings_spans(Device *dev, uint32_t block, const uint8_t *src,
                             const BlockSpan *spans, size_t spanCount);

}  // namespace talvek
