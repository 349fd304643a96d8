/*
 * Sends framed requests to the register and judges the replies left in the session's reply buffer,
 * and builds block reads, writes, erases and the info-block parse on them. send_request builds a
 * frame, exchanges it with qv_ip_sendrecv and hands the reply's byte count to check_reply. Each
 * reply overwrites the last one in dev->reply, so its fields must be read before the next request.
 */
#include "Device.h"

#include <cstring>

#include "Frame.h"
#include "Trace.h"
#include "qvutils.h"

namespace talvek {

namespace {

constexpr uint32_t INFO_BLOCK = 0;
// The region table starts at byte 6 of the info block: five 8-byte entries covering bytes 6 to 45.
constexpr size_t REGION_TABLE = 6;
constexpr size_t REGION_ENTRIES = 5;
constexpr size_t REGION_ENTRY_SIZE = 8;

uint32_t read_timeout(uint32_t count) {
    // 25 ms per block on top of 100 ms, so 4 blocks give 200 ms; clamped one below
    // QV_IP_WAIT_FOREVER so a huge count never becomes an unlimited wait.
    const uint64_t ms = 25 * uint64_t(count) + 100;
    return ms < QV_IP_WAIT_FOREVER ? uint32_t(ms) : QV_IP_WAIT_FOREVER - 1;
}

// One request and its reply, judged by check_reply.
int32_t send_request(Device *dev, uint8_t command, const uint32_t *params, uint8_t paramCount,
                     const uint8_t *data, uint32_t dataLength, uint32_t timeoutMs,
                     uint32_t *received) {
    *received = 0;
    // received was zeroed first, so every early return leaves a defined count for the tracer.
    if (dev->connection == nullptr || dev->reply == nullptr) return QV_TALVEK_NO_REPLY;
    const size_t size = frame_size(paramCount, dataLength);
    if (size > UINT32_MAX) return QV_TALVEK_NO_REPLY;
    FrameBuffer frame(size);
    if (frame.data() == nullptr) return QV_TALVEK_NO_REPLY;
    build_frame(frame.data(), command, params, paramCount, data, dataLength);
    const int32_t got = qv_ip_sendrecv(dev->connection, frame.data(), uint32_t(size), dev->reply,
                                       dev->replySize, timeoutMs);
    *received = got > 0 ? uint32_t(got) : 0;
    // A failed or empty exchange leaves received at 0, which check_reply rejects as shorter than
    // 16 bytes.
    return check_reply(dev, *received);
}

// Bytes of the request send_request sends (0 when it cannot send one).
uint32_t request_size(const Device *dev, uint8_t paramCount, uint32_t dataLength) {
    if (dev->connection == nullptr || dev->reply == nullptr) return 0;
    const size_t size = frame_size(paramCount, dataLength);
    return size > UINT32_MAX ? 0 : uint32_t(size);
}

// Copies a judged block-read reply into `dest`; the read's result.
int32_t take_blocks(const Device *dev, uint8_t *dest, uint32_t count, int32_t checked,
                    uint32_t received) {
    if (checked != QV_TALVEK_OK) return checked;
    // The first reply parameter must echo the requested block count, else -1.
    if (get_le32(dev->reply + 12) != count) return QV_TALVEK_BAD_COUNT;
    // A well-formed reply of another kind may carry fewer bytes than asked for.
    const uint64_t wanted = uint64_t(count) * TALVEK_BLOCK_SIZE;
    const uint32_t offset = reply_data_offset(dev);
    // The offset is tested first so the unsigned subtraction cannot wrap; two blocks need 512
    // bytes past the parameters.
    if (offset > received || received - offset < wanted) return QV_TALVEK_NO_REPLY;
    std::memcpy(dest, dev->reply + offset, size_t(wanted));
    return QV_TALVEK_OK;
}

}  // namespace

int32_t exchange(Device *dev, uint8_t command, const uint32_t *params, uint8_t paramCount,
                 const uint8_t *data, uint32_t dataLength, uint32_t timeoutMs,
                 uint32_t *received) {
    if (!tracing())
        return send_request(dev, command, params, paramCount, data, dataLength, timeoutMs,
                            received);
    ExchangeTrace trace;
    const int32_t result = send_request(dev, command, params, paramCount, data, dataLength,
                                        timeoutMs, received);
    trace.finish(command, params, paramCount, request_size(dev, paramCount, dataLength),
                 *received, result);
    return result;
}

int32_t check_reply(const Device *dev, uint32_t received) {
    const uint8_t *reply = dev->reply;
    if (reply == nullptr || received < 16) return QV_TALVEK_NO_REPLY;
    if (get_le16(reply) != FRAME_MAGIC) return QV_TALVEK_NO_REPLY;
    const uint32_t length = get_le32(reply + 2);
    // The length field counts the bytes from the command on, so a 16-byte reply carries 6.
    if (length != received - 10) return QV_TALVEK_NO_REPLY;
    if (qv_crc32(reply + 10, length) != get_le32(reply + 6)) return QV_TALVEK_NO_REPLY;
    const uint8_t command = reply[10];
    const uint32_t param1 = get_le32(reply + 12);
    if (command == CMD_STATUS && param1 != 0) return QV_TALVEK_NO_REPLY;
    if (command == CMD_READ) {
        // Signed 64-bit arithmetic, because the offset can exceed received and 256 times a 32-bit
        // count can pass 32 bits; one parameter of 2 needs received - 16 == 512.
        const int64_t dataLength = int64_t(received) - int64_t(reply_data_offset(dev));
        if (int64_t(256) * param1 != dataLength) return QV_TALVEK_NO_REPLY;
    }
    return QV_TALVEK_OK;
}

// reply[11] is the reply's parameter count, each 4 bytes after the 12-byte header; two parameters
// put the data at 20.
uint32_t reply_data_offset(const Device *dev) { return 12 + 4 * uint32_t(dev->reply[11]); }

int32_t read_blocks(Device *dev, uint8_t *dest, uint32_t first, uint32_t count) {
    const uint32_t params[2] = {first, count};
    uint32_t received = 0;
    if (!tracing()) {
        const int32_t checked = send_request(dev, CMD_READ, params, 2, nullptr, 0,
                                             read_timeout(count), &received);
        return take_blocks(dev, dest, count, checked, received);
    }
    // Traced here rather than in exchange, so that the log shows -1 too.
    ExchangeTrace trace;
    const int32_t checked =
        send_request(dev, CMD_READ, params, 2, nullptr, 0, read_timeout(count), &received);
    const int32_t result = take_blocks(dev, dest, count, checked, received);
    trace.finish(CMD_READ, params, 2, request_size(dev, 2, 0), received, result);
    return result;
}

int32_t write_blocks(Device *dev, const uint8_t *src, uint32_t first, uint32_t count) {
    const uint64_t length = uint64_t(count) * TALVEK_BLOCK_SIZE;
    // Keeps the data length, and the 20 bytes of header and parameters added to it, within the
    // 32-bit frame length.
    if (length > UINT32_MAX - 64) return QV_TALVEK_OUT_OF_RANGE;
    const uint32_t params[2] = {first, count};
    uint32_t received = 0;
    // Writes and erases wait without a time limit, unlike reads, whose limit scales with the
    // count.
    return exchange(dev, CMD_WRITE, params, 2, src, uint32_t(length), QV_IP_WAIT_FOREVER,
                    &received);
}

int32_t erase_blocks(Device *dev, uint32_t first, uint32_t count) {
    const uint32_t params[2] = {first, count};
    uint32_t received = 0;
    return exchange(dev, CMD_ERASE, params, 2, nullptr, 0, QV_IP_WAIT_FOREVER, &received);
}

int32_t read_info(Device *dev) {
    uint8_t block[TALVEK_BLOCK_SIZE];
    // Block 0 is absolute, not inside any area; a failed read returns before any session field
    // changes.
    const int32_t result = read_blocks(dev, block, INFO_BLOCK, 1);
    if (result != QV_TALVEK_OK) return result;
    dev->infoWord = get_le16(block + 4);
    for (size_t i = 0; i < REGION_ENTRIES; ++i) {
        const uint8_t *entry = block + REGION_TABLE + REGION_ENTRY_SIZE * i;
        // The top bit of the type is masked off; bytes 6 and 7 of each entry are not read.
        const uint16_t type = get_le16(entry) & 0x7FFF;
        const uint16_t start = get_le16(entry + 2);
        const uint16_t count = get_le16(entry + 4);
        // A type met twice keeps the later entry; an area missing from the table keeps its
        // previous start and count.
        switch (type) {
            case 2: dev->settingsStart = start; dev->settingsCount = count; break;
            case 3: dev->region3Start = start; dev->region3Count = count; break;
            case 4: dev->region4Start = start; dev->region4Count = count; break;
            case 5: dev->goodsStart = start; dev->goodsCount = count; break;
            default: break;  // unknown regions are not ours
        }
    }
    return QV_TALVEK_OK;
}

}  // namespace talvek
