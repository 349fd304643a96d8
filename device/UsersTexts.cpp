// Cashiers, cashier configuration, org info, header, footer and network
// settings: moving their bytes to and from the register.
#include "Device.h"
#include "Settings.h"

using namespace talvek;

namespace {

// Network settings and cashier configuration both live inside CONFIG_BLOCK rather than filling
// whole blocks, so each gets a one-entry span table for the span helpers; the two tables differ in
// their first field and in the length they cover.
const BlockSpan NETWORK_SPANS[] = {{16, 0, TALVEK_NETWORK_SIZE}};
const BlockSpan USERCFG_SPANS[] = {{80, 0, TALVEK_USERCFG_SIZE}};

}  // namespace

extern "C" {

QV_API int32_t qv_talvek_read_users(QV_TALVEK dev, uint8_t *buf) {
    return read_settings_blocks(dev, USERS_BLOCK, 2, buf);
}

QV_API int32_t qv_talvek_write_users(QV_TALVEK dev, const uint8_t *buf) {
    return write_settings_blocks(dev, USERS_BLOCK, 2, buf);
}

// Org info, header and footer each take a single whole block, 256 bytes, read and written through
// the same block helpers as the cashiers.
QV_API int32_t qv_talvek_read_orginfo(QV_TALVEK dev, uint8_t *buf) {
    return read_settings_blocks(dev, ORGINFO_BLOCK, 1, buf);
}

QV_API int32_t qv_talvek_write_orginfo(QV_TALVEK dev, const uint8_t *buf) {
    return write_settings_blocks(dev, ORGINFO_BLOCK, 1, buf);
}

QV_API int32_t qv_talvek_read_header(QV_TALVEK dev, uint8_t *buf) {
    return read_settings_blocks(dev, HEADER_BLOCK, 1, buf);
}

QV_API int32_t qv_talvek_write_header(QV_TALVEK dev, const uint8_t *buf) {
    return write_settings_blocks(dev, HEADER_BLOCK, 1, buf);
}

QV_API int32_t qv_talvek_read_footer(QV_TALVEK dev, uint8_t *buf) {
    return read_settings_blocks(dev, FOOTER_BLOCK, 1, buf);
}

QV_API int32_t qv_talvek_write_footer(QV_TALVEK dev, const uint8_t *buf) {
    return write_settings_blocks(dev, FOOTER_BLOCK, 1, buf);
}

QV_API int32_t qv_talvek_read_network(QV_TALVEK dev, uint8_t *buf) {
    // The span form is used because only part of CONFIG_BLOCK belongs to the network settings; the
    // count of 1 matches the one entry in NETWORK_SPANS.
    return read_settings_spans(dev, CONFIG_BLOCK, buf, NETWORK_SPANS, 1);
}

QV_API int32_t qv_talvek_write_network(QV_TALVEK dev, const uint8_t *buf) {
    // Write passes the same span table as the read, so both calls always agree on where the
    // settings sit and how long they are.
    return write_settings_spans(dev, CONFIG_BLOCK, buf, NETWORK_SPANS, 1);
}

QV_API int32_t qv_talvek_read_usercfg(QV_TALVEK dev, uint8_t *buf) {
    return read_settings_spans(dev, CONFIG_BLOCK, buf, USERCFG_SPANS, 1);
}

QV_API int32_t qv_talvek_write_usercfg(QV_TALVEK dev, const uint8_t *buf) {
    return write_settings_spans(dev, CONFIG_BLOCK, buf, USERCFG_SPANS, 1);
}

}  // extern "C"
