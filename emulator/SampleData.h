// Contents of the sample register.
#pragma once

#include "Records.h"

#include <cstdint>

namespace talvek_emu {

struct SampleDept {
    const char *name;  // UTF-8, at most 12 bytes in Windows-1251
    uint8_t tax;
    uint8_t digits;
};

struct SampleTax {
    const char *name;  // UTF-8, at most 19 bytes in Windows-1251
    uint16_t rate;     // hundredths of a percent
    uint8_t inclusive;
};

extern const SampleGoods kSampleGoods[];
extern const size_t kSampleGoodsCount;
extern const SampleDept kSampleDepts[16];
extern const SampleTax kSampleTaxes[5];
extern const SampleCashier kSampleCashiers[];
extern const size_t kSampleCashierCount;

extern const uint8_t kSampleAutoStartCashier;
extern const char kSampleInn[];      // 12 digits
extern const char kSampleOrgName[];  // UTF-8, two lines
extern const char kSampleHeader[];   // UTF-8, LF separated
extern const char kSampleFooter[];
extern const uint8_t kSampleNetwork[16];  // address, mask, gateway, DNS

}  // namespace talvek_emu
