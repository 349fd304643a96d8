// Records the register hands over, unpacked into the forms the utility
// edits and packed back. The input is one packed record of a fuzzed kind.
// Properties:
// - unpacking takes any bytes: texts stay terminated inside their fields,
//   an empty slot (goods number 0 / 0xFFFF, cashier 0 / 0xFF) gives nothing
//   but its number, and the barcode digits are what the BCD rules give
//   (a plain second reading of them here);
// - packing an unpacked record and unpacking it again gives the same record
//   (goods prices to the cent the register stores; a cashier barcode keeps
//   its digits and gains a fresh check digit; barcodes of decimal digits only), the packed record's check
//   byte makes the XOR of all its bytes 0, and packing twice is stable.
#include <cmath>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "Input.h"
#include "qvtalvek.h"

namespace {

bool terminated(const char *field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

template <typename T>
bool same(const T &a, const T &b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

template <typename T>
bool all_zero_but(T record, size_t keepOffset, size_t keepSize) {
    std::memset(reinterpret_cast<uint8_t *>(&record) + keepOffset, 0, keepSize);
    return same(record, T{});
}

uint8_t xor_all(const uint8_t *p, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i) x ^= p[i];
    return x;
}

// Packed BCD read back as the rules say: 0xFF skipped, 0xF<d> one digit that
// restarts the weighted sum at 3d, any other byte two digits adding high + 3 low.
std::string bcd_digits(const uint8_t *p, size_t n, bool withCheck) {
    std::string digits;
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned high = p[i] >> 4, low = p[i] & 15;
        if (p[i] == 0xFF) continue;
        if (high == 15) {
            digits += char('0' + low);
            sum = 3 * low;
        } else {
            digits += char('0' + high);
            digits += char('0' + low);
            sum += high + 3 * low;
        }
    }
    if (withCheck && !digits.empty()) digits += char('0' + (10 - sum % 10) % 10);
    return digits;
}

// Nibbles above 9 are packed back by the same arithmetic, which is not
// always the same layout: round trips are promised for real digits only.
bool decimal(const std::string &text) {
    return text.find_first_not_of("0123456789") == std::string::npos;
}

uint64_t le64(const uint8_t *p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void goods(const uint8_t *packed) {
    _TalvekGoods g;
    std::memset(&g, 0x77, sizeof g);
    FUZZ_CHECK(qv_talvek_unpack_goods(&g, packed) == 0);
    const uint16_t number = uint16_t(packed[0] | packed[1] << 8);
    FUZZ_CHECK(g.number == number);
    if (number == 0 || number == 0xFFFF) {
        FUZZ_CHECK(all_zero_but(g, offsetof(_TalvekGoods, number), sizeof g.number));
        return;
    }
    FUZZ_CHECK(terminated(g.name, sizeof g.name));
    FUZZ_CHECK(std::strncmp(g.name, reinterpret_cast<const char *>(packed + 16), 31) == 0);
    FUZZ_CHECK(g.dept == packed[2]);
    // 14 digits do not fit with the terminator: the first 13 are kept.
    FUZZ_CHECK(terminated(g.barcode, sizeof g.barcode));
    FUZZ_CHECK(std::string(g.barcode) == bcd_digits(packed + 9, 7, false).substr(0, 13));

    uint8_t again[64];
    const int32_t packedResult = qv_talvek_pack_goods(again, &g);
    const uint64_t count = le64(packed + 48);
    if (g.intcode > 99999 || packedResult != 0) {
        // Refused: an internal code past 99999 (a signed text read as
        // unsigned) or a price whose cents come near the 64-bit limit.
        FUZZ_CHECK(packedResult == QV_TALVEK_OUT_OF_RANGE);
        FUZZ_CHECK(g.intcode > 99999 || count >= (uint64_t(1) << 62));
        return;
    }
    FUZZ_CHECK(xor_all(again, 64) == 0);
    for (size_t i = 56; i < 63; ++i) FUZZ_CHECK(again[i] == 0);
    _TalvekGoods back;
    FUZZ_CHECK(qv_talvek_unpack_goods(&back, again) == 0);
    // The register keeps cents only; below 2^50 cents a double holds them exactly.
    const uint64_t cents = le64(again + 48) / 100;
    FUZZ_CHECK(le64(again + 48) % 100 == 0);
    if (count < (uint64_t(1) << 50)) {
        FUZZ_CHECK(std::fabs(back.price - g.price) <= 0.005 + g.price * 1e-15);
        FUZZ_CHECK(cents == (count + 50) / 100 || cents == count / 100);
    }
    _TalvekGoods withPrice = g;
    withPrice.price = back.price;
    if (!decimal(g.barcode)) std::memcpy(withPrice.barcode, back.barcode, sizeof back.barcode);
    FUZZ_CHECK(same(back, withPrice));
    uint8_t third[64];
    FUZZ_CHECK(qv_talvek_pack_goods(third, &back) == 0);
    if (count < (uint64_t(1) << 50) && decimal(g.barcode)) FUZZ_CHECK(std::memcmp(third, again, 64) == 0);
}

void user(const uint8_t *packed) {
    _TalvekUser u;
    std::memset(&u, 0x77, sizeof u);
    FUZZ_CHECK(qv_talvek_unpack_user(&u, packed) == 0);
    FUZZ_CHECK(u.number == packed[0]);
    if (packed[0] == 0 || packed[0] == 0xFF) {
        FUZZ_CHECK(all_zero_but(u, offsetof(_TalvekUser, number), 1));
        return;
    }
    FUZZ_CHECK(terminated(u.name, sizeof u.name) && terminated(u.barcode, sizeof u.barcode));
    FUZZ_CHECK(std::string(u.barcode) == bcd_digits(packed + 2, 6, true));
    uint8_t again[32];
    FUZZ_CHECK(qv_talvek_pack_user(again, &u) == 0);
    FUZZ_CHECK(xor_all(again, 32) == 0);
    _TalvekUser back;
    FUZZ_CHECK(qv_talvek_unpack_user(&back, again) == 0);
    // Packing keeps the first 12 characters; unpacking adds a check digit.
    const std::string kept = std::string(u.barcode).substr(0, 12);
    FUZZ_CHECK(std::string(back.barcode) == bcd_digits(again + 2, 6, true));
    if (decimal(u.barcode)) FUZZ_CHECK(std::string(back.barcode).compare(0, kept.size(), kept) == 0);
    _TalvekUser withBarcode = u;
    std::memcpy(withBarcode.barcode, back.barcode, sizeof back.barcode);
    FUZZ_CHECK(same(back, withBarcode));
}

// unpack(pack(unpack(x))) == unpack(x), with the texts terminated.
template <typename T, size_t PackedSize>
void stable(const uint8_t *packed, int32_t (*unpack)(T *, const uint8_t *),
            int32_t (*pack)(uint8_t *, const T *)) {
    T first, second;
    std::memset(&first, 0x77, sizeof first);
    FUZZ_CHECK(unpack(&first, packed) == 0);
    uint8_t again[PackedSize];
    std::memset(again, 0x77, sizeof again);
    FUZZ_CHECK(pack(again, &first) == 0);
    FUZZ_CHECK(unpack(&second, again) == 0);
    FUZZ_CHECK(same(first, second));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const int kind = int(in.range(0, 6));
    std::vector<uint8_t> packed = in.bytes(256);
    packed.resize(256, 0);
    const uint8_t *p = packed.data();
    switch (kind) {
    case 0: goods(p); break;
    case 1: user(p); break;
    case 2: {
        stable<_TalvekDept, TALVEK_DEPT_SIZE>(p, qv_talvek_unpack_dept, qv_talvek_pack_dept);
        _TalvekDept d;
        qv_talvek_unpack_dept(&d, p);
        FUZZ_CHECK(terminated(d.name, sizeof d.name));
        break;
    }
    case 3: {
        stable<_TalvekTax, TALVEK_TAX_SIZE>(p, qv_talvek_unpack_tax, qv_talvek_pack_tax);
        _TalvekTax t;
        qv_talvek_unpack_tax(&t, p);
        FUZZ_CHECK(terminated(t.name, sizeof t.name) && std::strlen(t.name) <= 19);
        break;
    }
    case 4: {
        stable<_TalvekLimits, TALVEK_LIMITS_SIZE>(p, qv_talvek_unpack_limits, qv_talvek_pack_limits);
        _TalvekLimits l;
        qv_talvek_unpack_limits(&l, p);
        uint8_t again[TALVEK_LIMITS_SIZE];
        qv_talvek_pack_limits(again, &l);
        // Only the reserved bytes 10-17 differ: packed as zero.
        for (size_t i = 0; i < sizeof again; ++i) FUZZ_CHECK(again[i] == (i >= 10 && i < 18 ? 0 : p[i]));
        break;
    }
    case 5: {
        stable<_TalvekOrgInfo, TALVEK_TEXT_BLOCK_SIZE>(p, qv_talvek_unpack_orginfo, qv_talvek_pack_orginfo);
        _TalvekOrgInfo o;
        qv_talvek_unpack_orginfo(&o, p);
        FUZZ_CHECK(terminated(o.inn, sizeof o.inn) && terminated(o.orgName, sizeof o.orgName));
        break;
    }
    default: {
        _TalvekNetwork n;
        qv_talvek_unpack_network(&n, p);
        uint8_t again[TALVEK_NETWORK_SIZE];
        qv_talvek_pack_network(again, &n);
        FUZZ_CHECK(std::memcmp(again, p, sizeof again) == 0);
        break;
    }
    }
    return 0;
}
