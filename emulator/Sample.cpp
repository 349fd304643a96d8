// Fills the memory with a realistic register: goods, departments, taxes,
// cashiers, limits, organisation, receipt texts and network settings.
#include "EmulatorImpl.h"

#include "Cp1251.h"
#include "Frame.h"
#include "SampleData.h"

#include <algorithm>
#include <cstring>

namespace talvek_emu {

namespace {

// Settings area blocks.
constexpr uint16_t kConfigBlock = 0;
// Block numbers are relative to settingsStart; block 5 is filled by nothing here and keeps the
// area's 0xFF.
constexpr uint16_t kOrgBlock = 1;
constexpr uint16_t kCashierBlock = 2;  // and 3
constexpr uint16_t kDeptBlock = 4;
constexpr uint16_t kTaxBlock = 6;
constexpr uint16_t kHeaderBlock = 7;
constexpr uint16_t kFooterBlock = 8;

void putU64(uint8_t *p, uint64_t value) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(value >> (8 * i));
}

// Text is cut to room bytes and no terminator is written; each caller zeroes its block first.
void putText(uint8_t *out, const char *utf8, size_t room) {
    const std::string text = toCp1251(utf8);
    std::memcpy(out, text.data(), std::min(text.size(), room));
}

void fillConfig(uint8_t *block) {
    std::memset(block, 0, kBlockSize);
    std::memcpy(block + 16, kSampleNetwork, sizeof kSampleNetwork);
    block[32] = 16;                         // departments in use
    block[33] = 1;                          // default department
    // Amounts are in ten-thousandths, as in goods prices: 99999.99 * 10000 = 999999900.
    putU64(block + 44, 999999900);          // maximum price 99999.99
    putU64(block + 60, 10000000000ull);     // maximum deposit 1000000.00
    putU64(block + 68, 99999990);           // maximum quantity 9999.999
    putU32(block + 76, 0x02);               // price editing allowed
    block[80] = kSampleAutoStartCashier;
}

void fillOrg(uint8_t *block) {
    std::memset(block, 0, kBlockSize);
    std::memcpy(block, kSampleInn, 12);
    putText(block + 16, kSampleOrgName, 66);
}

void fillCashiers(uint8_t *blocks) {
    // Slots after the last sample cashier stay 0xFF.
    std::memset(blocks, 0xFF, 2 * kBlockSize);  // erased slots
    for (size_t i = 0; i < kSampleCashierCount; ++i)
        packCashier(blocks + i * kCashierRecordSize, kSampleCashiers[i]);
}

void fillDepts(uint8_t *block) {
    std::memset(block, 0, kBlockSize);
    for (size_t i = 0; i < 16; ++i) {
        // Sixteen 16-byte records: name at bytes 1..12, tax at 14, digits at 15; bytes 0 and 13
        // stay zero.
        uint8_t *record = block + 16 * i;
        putText(record + 1, kSampleDepts[i].name, 12);
        record[14] = kSampleDepts[i].tax;
        record[15] = kSampleDepts[i].digits;
    }
}

void fillTaxes(uint8_t *block) {
    std::memset(block, 0, kBlockSize);
    for (size_t i = 0; i < 5; ++i) {
        // Five 24-byte records: name at 1..19, rate at 21..22, inclusive flag at 23; bytes 0 and
        // 20 stay zero.
        uint8_t *record = block + 24 * i;
        putText(record + 1, kSampleTaxes[i].name, 19);
        putU16(record + 21, kSampleTaxes[i].rate);
        record[23] = kSampleTaxes[i].inclusive;
    }
}

void fillText(uint8_t *block, const char *utf8) {
    std::memset(block, 0, kBlockSize);
    // One byte less than the block, so the text always ends with at least one zero byte.
    putText(block, utf8, kBlockSize - 1);
}

}  // namespace

void Emulator::loadSample() {
    // Holds the mutex throughout, so no request sees a half-filled memory.
    std::lock_guard<std::mutex> lock(d->mutex);
    const Layout &layout = d->layout;
    auto block = [&](uint32_t number) { return &d->memory[size_t(number) * kBlockSize]; };

    if (layout.settingsCount) {
        // A settings area smaller than usual gets only the blocks that fit.
        std::vector<uint8_t> area(size_t(std::max<uint16_t>(layout.settingsCount, 9)) * kBlockSize, 0xFF);
        fillConfig(&area[kConfigBlock * kBlockSize]);
        fillOrg(&area[kOrgBlock * kBlockSize]);
        fillCashiers(&area[kCashierBlock * kBlockSize]);
        fillDepts(&area[kDeptBlock * kBlockSize]);
        fillTaxes(&area[kTaxBlock * kBlockSize]);
        fillText(&area[kHeaderBlock * kBlockSize], kSampleHeader);
        fillText(&area[kFooterBlock * kBlockSize], kSampleFooter);
        std::copy(area.begin(), area.begin() + ptrdiff_t(layout.settingsCount * kBlockSize),
                  block(layout.settingsStart));
    }

    if (layout.goodsCount) {
        uint8_t *goods = block(layout.goodsStart);
        // Four goods slots are counted per goods block.
        const size_t slots = size_t(layout.goodsCount) * 4;
        std::fill(goods, goods + slots * kGoodsRecordSize, 0xFF);  // slot 0 stays a filler
        // Goods i goes to slot i + 1 with number i + 1; example: goodsCount 1 gives 4 slots, so at
        // most 3 goods are written.
        for (size_t i = 0; i < kSampleGoodsCount && i + 1 < slots; ++i)
            packGoods(goods + (i + 1) * kGoodsRecordSize, uint16_t(i + 1), kSampleGoods[i]);
    }
}

}  // namespace talvek_emu
