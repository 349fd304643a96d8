/*
 * Packs the sample goods and cashier records into their fixed byte layouts. Text is converted to
 * Windows-1251 and cut to its field, and barcodes go through packBcd. xorCheck fills each record's
 * last byte after every other field is written.
 */
#include "Records.h"

#include "Cp1251.h"
#include "Frame.h"

#include <algorithm>
#include <cstring>

namespace talvek_emu {

uint8_t xorCheck(const uint8_t *record, size_t size) {
    uint8_t check = 0;
    // The last byte is skipped, so it can hold the result.
    for (size_t i = 0; i + 1 < size; ++i) check ^= record[i];
    return check;
}

void packBcd(const std::string &digits, uint8_t *out, size_t size) {
    const std::string used = digits.substr(0, std::min(digits.size(), 2 * size));
    // Example: "1234567" into 4 bytes gives pad 1, so 0xF1 0x23 0x45 0x67; longer input keeps its
    // first 2 * size digits, and empty input gives all 0xFF.
    const size_t pad = 2 * size - used.size();
    size_t next = 0;
    uint8_t *at = out;
    for (size_t i = 0; i < pad / 2; ++i) *at++ = 0xFF;
    if (pad % 2) *at++ = uint8_t(0xF0 | ((used[next++] - '0') & 0x0F));
    while (next < used.size()) {  // an even number of digits is left
        *at++ = uint8_t(((used[next] - '0') << 4) | ((used[next + 1] - '0') & 0x0F));
        next += 2;
    }
}

char gs1CheckDigit(const std::string &digits) {
    int sum = 0;
    int weight = 3;  // the rightmost digit weighs 3
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    // Example: "12" sums 2*3 + 1*1 = 7, giving '3'; the outer % 10 turns a sum divisible by 10
    // into '0' rather than 10.
    return char('0' + (10 - sum % 10) % 10);
}

void packGoods(uint8_t *out, uint16_t number, const SampleGoods &goods) {
    std::memset(out, 0, kGoodsRecordSize);
    putU16(out, number);
    out[2] = goods.dept;
    const std::string code = std::to_string(goods.intcode);
    std::memcpy(out + 3, code.data(), std::min<size_t>(code.size(), 5));
    std::string barcode = goods.barcode;
    if (!barcode.empty()) barcode += gs1CheckDigit(barcode);
    packBcd(barcode, out + 9, 7);
    const std::string name = toCp1251(goods.name);
    std::memcpy(out + 16, name.data(), std::min<size_t>(name.size(), 31));
    // Example: 12345 kopecks (123.45) becomes 1234500, written little-endian at bytes 48..55.
    const uint64_t price = goods.kopecks * 100;  // ten-thousandths
    for (int i = 0; i < 8; ++i) out[48 + i] = uint8_t(price >> (8 * i));
    out[63] = xorCheck(out, kGoodsRecordSize);
}

void packCashier(uint8_t *out, const SampleCashier &cashier) {
    std::memset(out, 0, kCashierRecordSize);
    out[0] = cashier.number;
    packBcd(cashier.barcode, out + 2, 6);
    out[8] = cashier.active ? 0x04 : 0x00;
    const std::string name = toCp1251(cashier.name);
    std::memcpy(out + 10, name.data(), std::min<size_t>(name.size(), 14));
    out[31] = xorCheck(out, kCashierRecordSize);
}

}  // namespace talvek_emu
