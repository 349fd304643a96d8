// Packing of department, tax and limits records.
#include <cstring>

#include "Device.h"
#include "Utils.h"

using namespace talvek;

namespace {

// Byte offsets in a packed department: attribute at 0, twelve name bytes in 1 to 12, tax at 14 and
// digits at 15. Byte 13 comes out zero because packing clears the record first.
constexpr size_t DEPT_NAME = 1, DEPT_NAME_TEXT = 12, DEPT_TAX = 14, DEPT_DIGITS = 15;
// A packed tax is 24 bytes, five of them filling 120. The name takes bytes 1 to 19 and byte 20
// stays zero. The rate is little-endian 16 bits in 21 and 22, so 1250 is stored as E2 04. The
// inclusive flag is the last byte.
constexpr size_t TAX_NAME = 1, TAX_NAME_TEXT = 19, TAX_RATE = 21, TAX_INCLUSIVE = 23;
// Limits hold two one-byte departments, then three little-endian 64-bit values at 2, 18 and 26,
// with bytes 10 to 17 left zero. The 32-bit flags follow in bytes 34 to 37.
constexpr size_t LIM_MAX_DEPT = 0, LIM_DEF_DEPT = 1, LIM_MAX_PRICE = 2, LIM_MAX_DEPOSIT = 18,
                 LIM_MAX_QUANT = 26, LIM_FLAGS = 34;

}  // namespace

extern "C" {

QV_API int32_t qv_talvek_pack_dept(uint8_t *packed, const _TalvekDept *dept) {
    std::memset(packed, 0, TALVEK_DEPT_SIZE);
    packed[0] = dept->attr;
    copy_text(packed + DEPT_NAME, dept->name, DEPT_NAME_TEXT);
    packed[DEPT_TAX] = dept->tax;
    packed[DEPT_DIGITS] = dept->digits;
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_unpack_dept(_TalvekDept *dept, const uint8_t *packed) {
    std::memset(dept, 0, sizeof *dept);
    dept->attr = packed[0];
    unpack_text(dept->name, packed + DEPT_NAME, DEPT_NAME_TEXT);
    dept->tax = packed[DEPT_TAX];
    dept->digits = packed[DEPT_DIGITS];
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_pack_tax(uint8_t *packed, const _TalvekTax *tax) {
    std::memset(packed, 0, TALVEK_TAX_SIZE);
    packed[0] = tax->attr;
    copy_text(packed + TAX_NAME, tax->name, TAX_NAME_TEXT);
    put_le16(packed + TAX_RATE, tax->rate);
    packed[TAX_INCLUSIVE] = tax->inclusive;
    return QV_TALVEK_OK;
}

// The struct is zeroed before the fields are read, so any member not set here is zero. Like the
// other packers here, it has no failing path and always returns QV_TALVEK_OK.
QV_API int32_t qv_talvek_unpack_tax(_TalvekTax *tax, const uint8_t *packed) {
    std::memset(tax, 0, sizeof *tax);
    tax->attr = packed[0];
    unpack_text(tax->name, packed + TAX_NAME, TAX_NAME_TEXT);
    tax->rate = get_le16(packed + TAX_RATE);
    tax->inclusive = packed[TAX_INCLUSIVE];
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_pack_limits(uint8_t *packed, const _TalvekLimits *limits) {
    std::memset(packed, 0, TALVEK_LIMITS_SIZE);
    packed[LIM_MAX_DEPT] = limits->maxDept;
    packed[LIM_DEF_DEPT] = limits->defDept;
    put_le64(packed + LIM_MAX_PRICE, limits->maxPrice);
    put_le64(packed + LIM_MAX_DEPOSIT, limits->maxDeposit);
    put_le64(packed + LIM_MAX_QUANT, limits->maxQuant);
    put_le32(packed + LIM_FLAGS, limits->flags);
    return QV_TALVEK_OK;
}

QV_API int32_t qv_talvek_unpack_limits(_TalvekLimits *limits, const uint8_t *packed) {
    std::memset(limits, 0, sizeof *limits);
    limits->maxDept = packed[LIM_MAX_DEPT];
    limits->defDept = packed[LIM_DEF_DEPT];
    limits->maxPrice = get_le64(packed + LIM_MAX_PRICE);
    limits->maxDeposit = get_le64(packed + LIM_MAX_DEPOSIT);
    limits->maxQuant = get_le64(packed + LIM_MAX_QUANT);
    limits->flags = get_le32(packed + LIM_FLAGS);
    return QV_TALVEK_OK;
}

}  // extern "C"
