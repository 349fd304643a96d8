// Departments, taxes and limits: moving their packed bytes to and from the register.
#include "Device.h"
#include "Settings.h"

using namespace talvek;

namespace {

const BlockSpan TAX_SPANS[] = {{0, 0, TALVEK_TAXES_SIZE}};
// Limits live in the config block: bytes 32-33 and 44-79.
const BlockSpan LIMITS_SPANS[] = {{32, 0, 2}, {44, 2, 36}};

}  // namespace

extern "C" {

QV_API int32_t qv_talvek_read_depts(QV_TALVEK dev, uint8_t *buf) {
    return read_settings_blocks(dev, DEPTS_BLOCK, 1, buf);
}

QV_API int32_t qv_talvek_write_depts(QV_TALVEK dev, const uint8_t *buf) {
    return write_settings_blocks(dev, DEPTS_BLOCK, 1, buf);
}

QV_API int32_t qv_talvek_read_taxes(QV_TALVEK dev, uint8_t *buf) {
    return read_settings_spans(dev, TAXES_BLOCK, buf, TAX_SPANS, 1);
}

QV_API int32_t qv_talvek_write_taxes(QV_TALVEK dev, const uint8_t *buf) {
    return write_settings_spans(dev, TAXES_BLOCK, buf, TAX_SPANS, 1);
}

QV_API int32_t qv_talvek_read_limits(QV_TALVEK dev, uint8_t *buf) {
    return read_settings_spans(dev, CONFIG_BLOCK, buf, LIMITS_SPANS, 2);
}

QV_API int32_t qv_talvek_write_limits(QV_TALVEK dev, const uint8_t *buf) {
    return write_settings_spans(dev, CONFIG_BLOCK, buf, LIMITS_SPANS, 2);
}

}  // extern "C"
