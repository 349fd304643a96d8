// The sample register holds well-formed records a client can rely on.
#include "Emulator.h"
#include "RawClient.h"

#include <gtest/gtest.h>

#include <string>

namespace emu_test {
namespace {

// The settings area starts at block 1 and the goods area at block 32.
constexpr uint32_t kSettings = 1;
constexpr uint32_t kGoods = 32;

// Record i is 64 bytes long. 500 blocks give 128000 bytes, which is 2000 slots.
Bytes slot(const Bytes &goods, size_t i) { return Bytes(goods.begin() + ptrdiff_t(64 * i), goods.begin() + ptrdiff_t(64 * i + 64)); }

// A record whose bytes XOR to 0 passes the checksum check.
uint8_t xorAll(const Bytes &bytes) {
    uint8_t x = 0;
    for (uint8_t b : bytes) x ^= b;
    return x;
}

// Stops at a zero byte or after room bytes.
std::string textAt(const Bytes &bytes, size_t at, size_t room) {
    std::string text;
    for (size_t i = at; i < at + room && bytes[i]; ++i) text += char(bytes[i]);
    return text;
}

// Digits of right-aligned packed BCD with 0xFF fill.
std::string bcdDigits(const Bytes &bytes, size_t at, size_t size) {
    // A 0xFF byte is skipped whole, and a high nibble of 0xF is skipped alone. For example, FF F4
    // 61 gives "461".
    std::string digits;
    for (size_t i = at; i < at + size; ++i) {
        if (bytes[i] == 0xFF) continue;
        if ((bytes[i] >> 4) != 0xF) digits += char('0' + (bytes[i] >> 4));
        digits += char('0' + (bytes[i] & 0x0F));
    }
    return digits;
}

// EAN-13 rule: digits are weighted 1, 3, 1, ... from the left, check digit included, and the sum
// must be a multiple of 10.
bool validEan13(const std::string &code) {
    if (code.size() != 13) return false;
    int sum = 0;
    for (size_t i = 0; i < 13; ++i) sum += (code[i] - '0') * (i % 2 ? 3 : 1);
    return sum % 10 == 0;
}

class SampleRegister : public ::testing::Test {
protected:
    // Every test starts from a freshly loaded sample.
    void SetUp() override { emu.loadSample(); }
    talvek_emu::Emulator emu;
};

TEST_F(SampleRegister, GoodsRecordsAreWellFormed) {
    const Bytes goods = emu.readBlocks(kGoods, 500);
    EXPECT_EQ(slot(goods, 0), Bytes(64, 0xFF));
    size_t count = 0, withBarcode = 0;
    for (size_t i = 1; i < 2000; ++i) {
        const Bytes record = slot(goods, i);
        // The record number is little-endian in bytes 0 and 1. 0xFFFF marks an empty slot, which
        // must be 0xFF throughout.
        const uint16_t number = uint16_t(record[0] | record[1] << 8);
        if (number == 0xFFFF) {
            EXPECT_EQ(record, Bytes(64, 0xFF)) << i;
            continue;
        }
        SCOPED_TRACE("slot " + std::to_string(i));
        ++count;
        EXPECT_EQ(number, i);
        EXPECT_EQ(xorAll(record), 0);
        EXPECT_GE(record[2], 1);
        EXPECT_LE(record[2], 16);
        // The code is text in bytes 3 to 8. std::stoul throws when it does not start with digits.
        const std::string code = textAt(record, 3, 6);
        EXPECT_FALSE(code.empty());
        EXPECT_LE(std::stoul(code), 99999u);
        EXPECT_EQ(record[47], 0);  // names end within 31 bytes
        EXPECT_EQ(textAt(record, 16, 32).find('?'), std::string::npos) << "a letter missing from the code page";
        // Bytes 9 to 15 hold up to 14 BCD digits, and only 13 pass validEan13.
        const std::string barcode = bcdDigits(record, 9, 7);
        if (!barcode.empty()) {
            ++withBarcode;
            EXPECT_TRUE(validEan13(barcode)) << barcode;
        }
        uint64_t price = 0;
        // The price is an 8-byte little-endian value in bytes 48 to 55. Bytes 56 to 62 must be
        // zero, and byte 63 is not checked here.
        for (int b = 7; b >= 0; --b) price = price << 8 | record[48 + size_t(b)];
        EXPECT_GT(price, 0u);
        EXPECT_EQ(price % 100, 0u);  // whole kopecks
        EXPECT_EQ(Bytes(record.begin() + 56, record.begin() + 63), Bytes(7, 0));
    }
    EXPECT_GE(count, 45u);
    EXPECT_GT(withBarcode, 0u);
    // At least one record has a barcode and at least one has none.
    EXPECT_LT(withBarcode, count);
}

TEST_F(SampleRegister, KnownNamesAreWindows1251) {
    const Bytes goods = emu.readBlocks(kGoods, 1);
    // "Хлеб Бородинский"
    EXPECT_EQ(textAt(slot(goods, 1), 16, 32), "\xD5\xEB\xE5\xE1 \xC1\xEE\xF0\xEE\xE4\xE8\xED\xF1\xEA\xE8\xE9");
    // The tax record sits in block 7: its name at bytes 1 to 20 and a 16-bit little-endian value
    // at bytes 21 and 22 that must be 1800.
    const Bytes taxes = emu.readBlocks(kSettings + 6, 1);
    EXPECT_EQ(textAt(taxes, 1, 20), "\xCD\xC4\xD1 18%");  // "НДС 18%"
    EXPECT_EQ(taxes[21] | taxes[22] << 8, 1800);
}

TEST_F(SampleRegister, SettingsRecordsAreWellFormed) {
    const Bytes config = emu.readBlocks(kSettings, 1);
    EXPECT_EQ(Bytes(config.begin() + 16, config.begin() + 20), (Bytes{192, 168, 0, 115}));
    EXPECT_EQ(config[32], 16);

    // Blocks 3 and 4 hold 16 cashier records of 32 bytes each. A first byte of 0 or 0xFF means
    // absent. config[80] names the cashier whose byte 8 must have bit 2 set.
    const Bytes cashiers = emu.readBlocks(kSettings + 2, 2);
    bool autoStartFound = false;
    int present = 0;
    for (size_t i = 0; i < 16; ++i) {
        const Bytes record(cashiers.begin() + ptrdiff_t(32 * i), cashiers.begin() + ptrdiff_t(32 * i + 32));
        if (record[0] == 0 || record[0] == 0xFF) continue;
        ++present;
        EXPECT_EQ(xorAll(record), 0) << i;
        EXPECT_EQ(record[24], 0);
        if (record[0] == config[80]) autoStartFound = (record[8] & 4) != 0;
    }
    EXPECT_GE(present, 3);
    EXPECT_TRUE(autoStartFound) << "the auto-start cashier is an active one";

    // Block 5 holds 16 department records of 16 bytes each: a name at bytes 1 to 12, then the
    // bytes 13 to 15 with their ranges.
    const Bytes depts = emu.readBlocks(kSettings + 4, 1);
    for (size_t i = 0; i < 16; ++i) {
        const size_t at = 16 * i;
        EXPECT_FALSE(textAt(depts, at + 1, 12).empty());
        EXPECT_EQ(depts[at + 13], 0);
        EXPECT_LE(depts[at + 14], 5);
        EXPECT_GE(depts[at + 15], 3);
        EXPECT_LE(depts[at + 15], 8);
    }

    // Block 2 starts with 12 digits of text.
    const Bytes org = emu.readBlocks(kSettings + 1, 1);
    const std::string inn = textAt(org, 0, 12);
    EXPECT_EQ(inn.size(), 12u);
    EXPECT_EQ(inn.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(textAt(org, 16, 66).find('\n'), std::string::npos);
    EXPECT_NE(textAt(emu.readBlocks(kSettings + 7, 1), 0, 256).find('\n'), std::string::npos);
    EXPECT_FALSE(textAt(emu.readBlocks(kSettings + 8, 1), 0, 256).empty());
}

TEST(SampleRegisterLayout, AbsentAreasStayUntouched) {
    talvek_emu::Layout layout;
    // With no goods and 4 settings blocks, the 527 blocks from 5 to 531 keep their 0xFF fill,
    // while block 1 receives data.
    layout.goodsCount = 0;
    layout.settingsCount = 4;
    talvek_emu::Emulator emu(layout);
    emu.loadSample();
    EXPECT_EQ(emu.readBlocks(5, 527), Bytes(527 * 256, 0xFF));
    EXPECT_NE(emu.readBlocks(1, 1), Bytes(256, 0xFF));
}

}  // namespace
}  // namespace emu_test
