// Packing of goods records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "TestRegister.h"

namespace {

_TalvekGoods goods(const char *barcode = "", double price = 1.0, uint32_t intcode = 1) {
    _TalvekGoods g{};
    g.number = 7;
    g.intcode = intcode;
    std::strcpy(g.name, "Milk");
    std::strncpy(g.barcode, barcode, sizeof g.barcode);
    g.dept = 3;
    g.price = price;
    return g;
}

Bytes pack(const _TalvekGoods &g, int32_t expected = 0) {
    // Packs into a buffer of 0xEE so any byte the packer leaves unwritten shows in the
    // comparisons.
    Bytes packed(TALVEK_GOODS_SIZE, 0xEE);
    EXPECT_EQ(expected, qv_talvek_pack_goods(packed.data(), &g));
    return packed;
}

uint64_t priceField(const Bytes &packed) {
    uint64_t value = 0;
    // The price field is 8 bytes at offset 48, least significant first.
    for (int i = 7; i >= 0; --i) value = (value << 8) | packed[48 + i];
    return value;
}

Bytes withPrice(uint64_t field) {
    Bytes packed = pack(goods());
    for (int i = 0; i < 8; ++i) packed[48 + i] = uint8_t(field >> (8 * i));
    return packed;
}

}  // namespace

TEST(GoodsPack, PricesRoundHalfToEvenOnTheExactValue) {
    const struct {
        double price;
        uint64_t field;
    } cases[] = {
        {12.34, 123400}, {12.345, 123500}, {1.005, 10000}, {0.125, 1200},
        {0.375, 3800},   {0.01, 100},      {99999.99, 999999900},
        {-1.5, uint64_t(-15000)},
    };
    // The field is the price rounded to cents, half to even, on the double's exact value, stored
    // in ten-thousandths: 12.345 is stored slightly above the half and becomes 123500; 1.005
    // slightly below, giving 10000; 0.125 is an exact half and rounds to even, 1200; -1.5 gives
    // the two's complement of 15000.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(c.field, priceField(pack(goods("", c.price))));
    }
}

TEST(GoodsPack, UnpackedPriceIsTheNearestDouble) {
    const struct {
        uint64_t field;
        double price;
    } cases[] = {{123400, 12.34}, {123500, 12.35}, {1, 0.0001}, {999999900, 99999.99}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        _TalvekGoods g;
        EXPECT_EQ(0, qv_talvek_unpack_goods(&g, withPrice(c.field).data()));
        // Unpacking divides by ten thousand, so field 1 gives 0.0001 even though packing keeps
        // only cents.
        EXPECT_EQ(c.price, g.price);
    }
}

TEST(GoodsPack, PricesThatCannotBeStoredAreRefused) {
    for (double price : {1e18, -1e18, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(price);
        // A refused pack still clears the record and stores only the number 7 in byte 0; 1e18 in
        // ten-thousandths is beyond a 64-bit field.
        Bytes expected(TALVEK_GOODS_SIZE, 0);
        expected[0] = 7;
        EXPECT_EQ(expected, pack(goods("", price), QV_TALVEK_OUT_OF_RANGE));
    }
}

TEST(GoodsPack, InternalCodeIsDecimalTextUpTo99999) {
    Bytes packed = pack(goods("", 1.0, 99999));
    // Bytes 3..8 hold the code as decimal text with a zero after it; 100000 would need six digits
    // and is refused.
    EXPECT_EQ((Bytes{'9', '9', '9', '9', '9', 0}), Bytes(packed.begin() + 3, packed.begin() + 9));
    _TalvekGoods back;
    qv_talvek_unpack_goods(&back, packed.data());
    EXPECT_EQ(99999u, back.intcode);

    Bytes refused(TALVEK_GOODS_SIZE, 0);
    refused[0] = 7;
    EXPECT_EQ(refused, pack(goods("", 1.0, 100000), QV_TALVEK_OUT_OF_RANGE));
}

TEST(GoodsPack, BarcodesPackRightAlignedAndComeBack) {
    const struct {
        const char *barcode;
        Bytes field;
    } cases[] = {
        {"4600000000001", {0xF4, 0x60, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {"46000001", {0xFF, 0xFF, 0xFF, 0x46, 0x00, 0x00, 0x01}},
        {"", Bytes(7, 0xFF)},
    };
    // Seven bytes at offset 9 hold two digits each, right-aligned, with unused leading digits as
    // 0xF: 13 digits leave one, 8 digits leave six, an empty barcode leaves all 14.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        const Bytes packed = pack(goods(c.barcode));
        EXPECT_EQ(c.field, Bytes(packed.begin() + 9, packed.begin() + 16));
        _TalvekGoods back;
        qv_talvek_unpack_goods(&back, packed.data());
        EXPECT_STREQ(c.barcode, back.barcode);
    }
}

TEST(GoodsPack, FourteenPackedDigitsUnpackToThirteen) {
    Bytes packed = pack(goods());
    const uint8_t digits[7] = {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34};
    std::memcpy(&packed[9], digits, 7);
    _TalvekGoods back;
    std::memset(&back, 0xEE, sizeof back);
    qv_talvek_unpack_goods(&back, packed.data());
    // Of 14 stored digits only the first 13 come back, terminated, and dept still reads 3 despite
    // the 0xEE fill.
    EXPECT_EQ(0, std::memcmp(back.barcode, "1234567890123", 14));
    EXPECT_EQ(3, back.dept);
}

TEST(GoodsPack, RecordRoundTripsWithCheckByte) {
    _TalvekGoods g = goods("4600000000001", 12.34, 12345);
    std::memset(g.name, 'N', 31);
    const Bytes packed = pack(g);
    uint8_t all = 0;
    for (uint8_t b : packed) all ^= b;
    // The XOR of all record bytes is zero, so one byte serves as a check over the rest; bytes
    // 56..62 are zero.
    EXPECT_EQ(0, all);
    EXPECT_EQ(Bytes(7, 0), Bytes(packed.begin() + 56, packed.begin() + 63));
    _TalvekGoods back;
    qv_talvek_unpack_goods(&back, packed.data());
    EXPECT_EQ(g.number, back.number);
    EXPECT_EQ(g.intcode, back.intcode);
    EXPECT_EQ(0, std::memcmp(g.name, back.name, sizeof g.name));
    EXPECT_STREQ(g.barcode, back.barcode);
    EXPECT_EQ(g.dept, back.dept);
    EXPECT_EQ(g.price, back.price);
}

TEST(GoodsPack, LongNameKeeps31Bytes) {
    _TalvekGoods g = goods();
    std::memset(g.name, 'N', sizeof g.name);  // no terminator at all
    const Bytes packed = pack(g);
    // Without a terminator the first 31 bytes are kept at offsets 16..46 and byte 47 is zero.
    EXPECT_EQ(Bytes(31, 'N'), Bytes(packed.begin() + 16, packed.begin() + 47));
    EXPECT_EQ(0, packed[47]);
}

TEST(GoodsUnpack, EmptySlotsGiveOnlyTheirNumber) {
    for (uint8_t fill : {0x00, 0xFF}) {
        Bytes packed(TALVEK_GOODS_SIZE, fill);
        // Byte 2 is changed, yet the result is all zero except number, read as 0 or 0xFFFF from
        // the fill.
        packed[2] = 5;
        _TalvekGoods back;
        std::memset(&back, 0xEE, sizeof back);
        qv_talvek_unpack_goods(&back, packed.data());
        _TalvekGoods expected;
        std::memset(&expected, 0, sizeof expected);
        expected.number = fill == 0 ? 0 : 0xFFFF;
        EXPECT_EQ(0, std::memcmp(&expected, &back, sizeof back)) << int(fill);
    }
}
