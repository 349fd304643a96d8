// Keyboard and service commands: one frame with one parameter each, waiting
// for the reply without a time limit (the transport gives up when the
// connection is lost).
#include <cstring>

#include "Device.h"

using namespace talvek;

namespace {

constexpr uint8_t CMD_KEY = 0xD1, CMD_TEXT = 0xD2, CMD_SET_SYNC = 0xD3, CMD_GET_SYNC = 0xD4,
                  CMD_KEYLOG = 0xD5;

// Exchanges one service request. A session whose connection never came up is
// not asked: nothing could answer and the wait has no limit.
int32_t service(Device *dev, uint8_t command, uint32_t param, const uint8_t *data,
                uint32_t dataLength, uint32_t *received) {
    *received = 0;
    if (!dev->connected) return QV_TALVEK_NO_REPLY;
    return exchange(dev, command, &param, 1, data, dataLength, QV_IP_WAIT_FOREVER, received);
}

}  // namespace

extern "C" {

QV_API int32_t qv_talvek_send_key(QV_TALVEK dev, int32_t key) {
    if (dev == nullptr) return QV_TALVEK_OK;
    uint32_t received;
    return service(dev, CMD_KEY, uint32_t(key) & 0xFFFF, nullptr, 0, &received);
}

QV_API int32_t qv_talvek_send_string(QV_TALVEK dev, const uint8_t *text, int32_t length) {
    const uint32_t count = uint32_t(length) & 0xFFFF;
    if (dev == nullptr || (text == nullptr && count != 0)) return QV_TALVEK_OK;
    uint32_t received;
    return service(dev, CMD_TEXT, count, text, count, &received);
}

QV_API int32_t qv_talvek_set_sync(QV_TALVEK dev, int32_t value) {
    if (dev == nullptr) return QV_TALVEK_OK;
    uint32_t received;
    return service(dev, CMD_SET_SYNC, uint32_t(value), nullptr, 0, &received);
}

QV_API int32_t qv_talvek_get_sync(QV_TALVEK dev, int32_t *value) {
    if (dev == nullptr || value == nullptr) return QV_TALVEK_OK;
    uint32_t received;
    const int32_t result = service(dev, CMD_GET_SYNC, 0, nullptr, 0, &received);
    if (result != QV_TALVEK_OK) return result;
    *value = int32_t(get_le32(dev->reply + 12));
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_get_keylog(QV_TALVEK dev, uint8_t *buf) {
    if (dev == nullptr || buf == nullptr) return QV_TALVEK_OK;
    uint32_t received;
    const int32_t result = service(dev, CMD_KEYLOG, 0, nullptr, 0, &received);
    if (result != QV_TALVEK_OK) return result;
    // The log follows the reply's parameters; a shorter reply does not carry it.
    const uint32_t offset = reply_data_offset(dev);
    if (offset > received || received - offset < TALVEK_KEYLOG_SIZE) return QV_TALVEK_NO_REPLY;
    std::memcpy(buf, dev->reply + offset, TALVEK_KEYLOG_SIZE);
    return QV_TALVEK_OK;
}

}  // extern "C"
