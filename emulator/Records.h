// The register's packed record forms, as the sample register writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talvek_emu {

constexpr size_t kGoodsRecordSize = 64;
constexpr size_t kCashierRecordSize = 32;

// XOR of every byte but the last, which is where the check byte goes.
uint8_t xorCheck(const uint8_t *record, size_t size);

// Digits as right-aligned packed BCD in exactly `size` bytes; unused leading
// bytes are 0xFF, an odd leading digit gets the high nibble 0xF.
void packBcd(const std::string &digits, uint8_t *out, size_t size);

// GS1 check digit of the digits given (the code without its check digit).
char gs1CheckDigit(const std::string &digits);

struct SampleGoods {
    uint32_t intcode;
    const char *name;      // UTF-8
    const char *barcode;   // 12 digits, completed with the check digit; "" = none
    uint8_t dept;
    uint64_t kopecks;
};

void packGoods(uint8_t *out, uint16_t number, const SampleGoods &goods);

struct SampleCashier {
    uint8_t number;
    const char *name;      // UTF-8, at most 14 bytes in Windows-1251
    const char *barcode;   // the 12 digits packed; "" = none
    bool active;
};

void packCashier(uint8_t *out, const SampleCashier &cashier);

}  // namespace talvek_emu
