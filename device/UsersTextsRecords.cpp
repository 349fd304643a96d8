// Packing of cashier, org info and network records.
#include <cstring>

#include "Device.h"
#include "Utils.h"

using namespace talvek;

namespace {

// Byte offsets inside one packed cashier record: the barcode is 6 BCD bytes (up to 12 digits), the
// name at most 14 bytes, and USER_CHECK holds the XOR check byte.
constexpr size_t USER_ATTR = 1, USER_BARCODE = 2, USER_BARCODE_FIELD = 6, USER_FLAGS = 8,
                 USER_NAME = 10, USER_NAME_TEXT = 14, USER_EXTRA = 25, USER_CHECK = 31;
// First-byte values that mark a cashier slot as unused: zero, or 0xFF as erased memory reads.
constexpr uint8_t USER_EMPTY = 0, USER_ERASED = 0xFF;
constexpr size_t ORG_INN = 0, ORG_INN_TEXT = 12, ORG_NAME = 16, ORG_NAME_TEXT = 66;

}  // namespace

extern "C" {

QV_API int32_t qv_talvek_pack_user(uint8_t *packed, const _TalvekUser *user) {
    // Zeroing first leaves every unused name byte and gap at zero, so the record's content, and so
    // its check byte, depends only on the fields.
    std::memset(packed, 0, TALVEK_USER_SIZE);
    packed[0] = user->number;
    packed[USER_ATTR] = user->attr;
    pack_bcd(user->barcode, packed + USER_BARCODE, USER_BARCODE_FIELD);
    put_le16(packed + USER_FLAGS, user->flags);
    copy_text(packed + USER_NAME, user->name, USER_NAME_TEXT);
    put_le32(packed + USER_EXTRA, user->extra);
    // Must come after every field is written, because the XOR covers all bytes before the last
    // one.
    packed[USER_CHECK] = xor_check(packed, TALVEK_USER_SIZE);
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_unpack_user(_TalvekUser *user, const uint8_t *packed) {
    // Zeroing first terminates the name, since unpack_text copies no terminator, and leaves an
    // empty or erased slot as an all-zero user apart from its number.
    std::memset(user, 0, sizeof *user);
    user->number = packed[0];
    if (user->number == USER_EMPTY || user->number == USER_ERASED) return QV_TALVEK_OK;
    user->attr = packed[USER_ATTR];
    unpack_text(user->name, packed + USER_NAME, USER_NAME_TEXT);
    // Passing false appends a computed check digit after the stored digits; sizeof user->barcode
    // caps the text and its terminator.
    unpack_bcd(packed + USER_BARCODE, user->barcode, USER_BARCODE_FIELD, false,
               sizeof user->barcode);
    user->flags = packed[USER_FLAGS];
    user->extra = get_le32(packed + USER_EXTRA);
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_pack_orginfo(uint8_t *block, const _TalvekOrgInfo *info) {
    // INN and name are copied at full fixed width, zero bytes included, not stopped at the first
    // terminator as the cashier name is.
    std::memset(block, 0, TALVEK_TEXT_BLOCK_SIZE);
    std::memcpy(block + ORG_INN, info->inn, ORG_INN_TEXT);
    std::memcpy(block + ORG_NAME, info->orgName, ORG_NAME_TEXT);
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_unpack_orginfo(_TalvekOrgInfo *info, const uint8_t *block) {
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->inn, block + ORG_INN, ORG_INN_TEXT);
    std::memcpy(info->orgName, block + ORG_NAME, ORG_NAME_TEXT);
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_pack_network(uint8_t *packed, const _TalvekNetwork *net) {
    _TalvekNetwork copy = *net;  // the two forms are the same bytes
    std::memset(packed, 0, TALVEK_NETWORK_SIZE);
    std::memcpy(packed, &copy, TALVEK_NETWORK_SIZE);
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_unpack_network(_TalvekNetwork *net, const uint8_t *packed) {
    _TalvekNetwork copy;
    // Copying into a local first and then assigning keeps the memcpy from writing through the
    // caller's pointer directly.
    std::memcpy(&copy, packed, TALVEK_NETWORK_SIZE);
    *net = copy;
    return QV_TALVEK_OK;
}

}  // extern "C"
