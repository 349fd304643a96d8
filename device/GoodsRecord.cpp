// Packing of one goods record between the register's 64 bytes and _TalvekGoods.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Device.h"
#include "Utils.h"

using namespace talvek;

namespace {

constexpr uint32_t MAX_INTCODE = 99999;
constexpr size_t OFS_DEPT = 2, OFS_INTCODE = 3, INTCODE_FIELD = 6, OFS_BARCODE = 9,
                 BARCODE_FIELD = 7, OFS_NAME = 16, NAME_TEXT = 31, OFS_PRICE = 48,
                 OFS_CHECK = 63;

// The price in hundredths, rounded half to even on the double's exact value
// (a double times 100 is exact in the 64-bit mantissa of long double).
// False for prices whose stored count would not fit 64 bits.
bool price_hundredths(double price, int64_t *hundredths) {
    const long double rounded = std::nearbyint(static_cast<long double>(price) * 100.0L);
    const long double limit = static_cast<long double>(INT64_MAX / 100);
    if (!(rounded >= -limit && rounded <= limit)) return false;  // NaN fails too
    *hundredths = static_cast<int64_t>(rounded);
    return true;
}

// Decimal text with optional leading blanks and sign, read up to the first
// other character or the end of the field, saturating at the 32-bit limits.
int32_t parse_decimal(const uint8_t *text, size_t limit) {
    size_t i = 0;
    while (i < limit && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < limit && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < limit && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

}  // namespace

extern "C" {

QV_API int32_t qv_talvek_pack_goods(uint8_t *packed, const _TalvekGoods *goods) {
    std::memset(packed, 0, TALVEK_GOODS_SIZE);
    put_le16(packed, goods->number);
    int64_t hundredths = 0;
    if (goods->intcode > MAX_INTCODE || !price_hundredths(goods->price, &hundredths))
        return QV_TALVEK_OUT_OF_RANGE;
    char code[8];
    const int digits = std::snprintf(code, sizeof code, "%u", unsigned(goods->intcode));
    std::memcpy(packed + OFS_INTCODE, code, size_t(digits));
    copy_text(packed + OFS_NAME, goods->name, NAME_TEXT);
    pack_bcd(goods->barcode, packed + OFS_BARCODE, BARCODE_FIELD);
    packed[OFS_DEPT] = goods->dept;
    // Two's complement for a negative price, as the register reads it unsigned.
    put_le64(packed + OFS_PRICE, uint64_t(hundredths) * 100u);
    packed[OFS_CHECK] = xor_check(packed, TALVEK_GOODS_SIZE);
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_unpack_goods(_TalvekGoods *goods, const uint8_t *packed) {
    std::memset(goods, 0, sizeof *goods);
    goods->number = get_le16(packed);
    if (goods->number == 0 || goods->number == 0xFFFF) return QV_TALVEK_OK;
    goods->intcode = uint32_t(parse_decimal(packed + OFS_INTCODE, INTCODE_FIELD));
    unpack_text(goods->name, packed + OFS_NAME, NAME_TEXT);
    unpack_bcd(packed + OFS_BARCODE, goods->barcode, BARCODE_FIELD, true, sizeof goods->barcode);
    goods->dept = packed[OFS_DEPT];
    goods->price = double(static_cast<long double>(get_le64(packed + OFS_PRICE)) * 0.0001L);
    return QV_TALVEK_OK;
}

}  // extern "C"
