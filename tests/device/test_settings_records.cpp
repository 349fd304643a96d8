// Packing of department, tax, limits, cashier, org info and network records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestRegister.h"

namespace {

// The 0xEE fill exposes any byte the pack leaves unwritten; the record is zeroed first, so only
// the name is set.
Bytes packDeptName(const char *name, size_t length) {
    _TalvekDept d{};
    std::memcpy(d.name, name, length);
    Bytes packed(TALVEK_DEPT_SIZE, 0xEE);
    EXPECT_EQ(0, qv_talvek_pack_dept(packed.data(), &d));
    return packed;
}

Bytes packTaxName(const char *name, size_t length) {
    _TalvekTax t{};
    std::memcpy(t.name, name, length);
    Bytes packed(TALVEK_TAX_SIZE, 0xEE);
    EXPECT_EQ(0, qv_talvek_pack_tax(packed.data(), &t));
    return packed;
}

// Number 1, as in the minimal cashier record below.
Bytes packUserName(const char *name, size_t length) {
    _TalvekUser u{};
    u.number = 1;
    std::memcpy(u.name, name, length);
    Bytes packed(TALVEK_USER_SIZE, 0xEE);
    EXPECT_EQ(0, qv_talvek_pack_user(packed.data(), &u));
    return packed;
}

// Prefilled with 0xEE so that any field the unpack leaves alone is visible.
_TalvekUser unpackUser(const Bytes &packed) {
    _TalvekUser u;
    std::memset(&u, 0xEE, sizeof u);
    EXPECT_EQ(0, qv_talvek_unpack_user(&u, packed.data()));
    return u;
}

Bytes packUser(const _TalvekUser &u) {
    Bytes packed(TALVEK_USER_SIZE, 0xEE);
    qv_talvek_pack_user(packed.data(), &u);
    return packed;
}

// True when every byte except the one at index except is zero; passing except equal to size
// demands all zeros.
bool allZeroBut(const void *record, size_t size, size_t except) {
    const auto *bytes = static_cast<const uint8_t *>(record);
    for (size_t i = 0; i < size; ++i)
        if (i != except && bytes[i] != 0) return false;
    return true;
}

}  // namespace

// Each name is packed at three lengths: limit-1, limit and the whole array. The last has no
// terminator inside the array, so the pack itself must stop at limit.
TEST(RecordNames, AreCutToTheirFields) {
    const char *text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    struct Case {
        const char *kind;
        std::function<Bytes(const char *, size_t)> pack;
        size_t offset, limit, field;  // field: the input array's size
    };
    const Case cases[] = {
        {"dept", packDeptName, 1, 12, 13},
        {"tax", packTaxName, 1, 19, 21},
        {"user", packUserName, 10, 14, 15},
    };
    for (const Case &c : cases) {
        for (size_t length : {c.limit - 1, c.limit, c.field}) {
            SCOPED_TRACE(testing::Message() << c.kind << " " << length);
            const Bytes packed = c.pack(text, length);
            // For example, dept with length 13 keeps 12 letters at bytes 1..12 and must leave byte
            // 13 zero.
            const size_t kept = std::min(length, c.limit);
            EXPECT_EQ(Bytes(text, text + kept),
                      Bytes(packed.begin() + c.offset, packed.begin() + c.offset + kept));
            // The zeros run through offset+limit, so even a full-length name is followed by one
            // zero byte.
            EXPECT_EQ(Bytes(c.limit + 1 - kept, 0),
                      Bytes(packed.begin() + c.offset + kept, packed.begin() + c.offset + c.limit + 1));
        }
    }
}

TEST(Departments, PackUnpackKeepsEveryField) {
    _TalvekDept d{};
    d.attr = 0x81;
    std::strcpy(d.name, "Bakery");
    d.tax = 2;
    d.digits = 6;
    Bytes packed(TALVEK_DEPT_SIZE);
    qv_talvek_pack_dept(packed.data(), &d);
    // Sixteen bytes: attr, then thirteen zero-padded name bytes, then tax at 14 and digits at 15.
    EXPECT_EQ((Bytes{0x81, 'B', 'a', 'k', 'e', 'r', 'y', 0, 0, 0, 0, 0, 0, 0, 2, 6}), packed);
    _TalvekDept back;
    qv_talvek_unpack_dept(&back, packed.data());
    EXPECT_EQ(0, std::memcmp(&d, &back, sizeof d));
}

TEST(Departments, UnpackedNameStopsAtTwelveBytes) {
    // Every name byte is 'Q' with no zero, yet unpack gives twelve characters, so it copies at
    // most twelve and adds the terminator itself.
    Bytes packed(TALVEK_DEPT_SIZE, 'Q');
    packed[14] = 3;
    packed[15] = 8;
    _TalvekDept d;
    qv_talvek_unpack_dept(&d, packed.data());
    EXPECT_STREQ("QQQQQQQQQQQQ", d.name);
    EXPECT_EQ(3, d.tax);
    EXPECT_EQ(8, d.digits);
}

TEST(Taxes, RateAndFlagsSitAtTheirOffsets) {
    _TalvekTax t{};
    t.attr = 9;
    std::strcpy(t.name, "VAT 18");
    t.rate = 1800;
    t.inclusive = 1;
    Bytes packed(TALVEK_TAX_SIZE);
    qv_talvek_pack_tax(packed.data(), &t);
    EXPECT_EQ(9, packed[0]);
    // The rate 1800 is 0x0708, stored low byte first at bytes 21..22, with inclusive at byte 23.
    EXPECT_EQ(0x08, packed[21]);
    EXPECT_EQ(0x07, packed[22]);
    EXPECT_EQ(1, packed[23]);
    _TalvekTax back;
    qv_talvek_unpack_tax(&back, packed.data());
    EXPECT_STREQ("VAT 18", back.name);
    EXPECT_EQ(1800, back.rate);
    EXPECT_EQ(1, back.inclusive);
    EXPECT_EQ(9, back.attr);
}

TEST(Limits, PackedLayoutAndRoundTrip) {
    _TalvekLimits l{};
    l.maxDept = 16;
    l.defDept = 1;
    l.maxPrice = 0x0102030405060708ull;
    l.maxDeposit = 15005000;
    l.maxQuant = 0xFFFFFFFFFFFFFFFFull;
    l.flags = 0x80000003u;
    Bytes packed(TALVEK_LIMITS_SIZE, 0xEE);
    qv_talvek_pack_limits(packed.data(), &l);
    EXPECT_EQ(16, packed[0]);
    EXPECT_EQ(1, packed[1]);
    EXPECT_EQ((Bytes{8, 7, 6, 5, 4, 3, 2, 1}), Bytes(packed.begin() + 2, packed.begin() + 10));
    // Bytes 10..17 come out zero even though the buffer was prefilled with 0xEE.
    EXPECT_EQ(Bytes(8, 0), Bytes(packed.begin() + 10, packed.begin() + 18));
    // flags 0x80000003 as four little-endian bytes at 34..37.
    EXPECT_EQ((Bytes{3, 0, 0, 0x80}), Bytes(packed.begin() + 34, packed.end()));
    packed[12] = 0x77;  // reserved bytes are not read back
    _TalvekLimits back;
    qv_talvek_unpack_limits(&back, packed.data());
    EXPECT_EQ(l.maxDept, back.maxDept);
    EXPECT_EQ(l.defDept, back.defDept);
    EXPECT_EQ(l.maxPrice, back.maxPrice);
    EXPECT_EQ(l.maxDeposit, back.maxDeposit);
    EXPECT_EQ(l.maxQuant, back.maxQuant);
    EXPECT_EQ(l.flags, back.flags);
}

TEST(Cashiers, MinimalRecordPacksByteForByte) {
    _TalvekUser u{};
    u.number = 1;
    // The last byte makes the XOR of all bytes zero. The bytes before it XOR to 0x01 (the six 0xFF
    // bytes cancel), so the last byte must be 0x01.
    Bytes expected = {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    expected.resize(31, 0);
    expected.push_back(0x01);
    EXPECT_EQ(expected, packUser(u));
}

TEST(Cashiers, BarcodeComesBackWithItsCheckDigit) {
    const struct {
        const char *barcode, *unpacked;
    } cases[] = {
        {"4006381333931", "4006381333931"},  // right check digit kept
        {"4600000000001", "4600000000008"},  // wrong one corrected
        {"46000001", "460000015"},
        {"1234567", "12345670"},
        {"", ""},
    };
    // A thirteenth digit is replaced by the computed check digit, shorter codes get one appended,
    // and an empty code stays empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        _TalvekUser u{};
        u.number = 2;
        std::strcpy(u.barcode, c.barcode);
        const _TalvekUser back = unpackUser(packUser(u));
        EXPECT_STREQ(c.unpacked, back.barcode);
    }
}

TEST(Cashiers, FieldsRoundTripAndFlagsHighByteIsDropped) {
    _TalvekUser u{};
    u.number = 3;
    u.attr = 0x42;
    u.flags = TALVEK_USER_ACTIVE;
    std::strcpy(u.name, "Ivanova");
    u.extra = 0xA1B2C3D4;
    Bytes packed = packUser(u);
    // TALVEK_USER_ACTIVE packs to byte 8 as 0x04 with byte 9 zero, and extra goes little-endian to
    // bytes 25..28.
    EXPECT_EQ(0x04, packed[8]);
    EXPECT_EQ(0x00, packed[9]);
    EXPECT_EQ((Bytes{0xD4, 0xC3, 0xB2, 0xA1}), Bytes(packed.begin() + 25, packed.begin() + 29));
    // The XOR over the whole packed record, check byte included, must be zero.
    uint8_t all = 0;
    for (uint8_t b : packed) all ^= b;
    EXPECT_EQ(0, all);
    // Garbage in byte 9 must not reach the unpacked flags.
    packed[9] = 0x12;
    packed[31] ^= 0x55;  // the check byte is not verified
    const _TalvekUser back = unpackUser(packed);
    EXPECT_EQ(3, back.number);
    EXPECT_EQ(0x42, back.attr);
    EXPECT_EQ(TALVEK_USER_ACTIVE, back.flags);
    EXPECT_STREQ("Ivanova", back.name);
    EXPECT_EQ(0xA1B2C3D4u, back.extra);
}

TEST(Cashiers, EmptySlotsGiveOnlyTheirNumber) {
    // An erased slot unpacks to number 0xFF and nothing else; offset 0 in allZeroBut shows the
    // number is the record's first byte.
    const _TalvekUser erased = unpackUser(Bytes(TALVEK_USER_SIZE, 0xFF));
    EXPECT_EQ(0xFF, erased.number);
    EXPECT_TRUE(allZeroBut(&erased, sizeof erased, 0));
    // Number 0 marks an empty slot: all other bytes are ignored and the whole record comes back
    // zero.
    Bytes empty(TALVEK_USER_SIZE, 0x37);
    empty[0] = 0;
    const _TalvekUser none = unpackUser(empty);
    EXPECT_TRUE(allZeroBut(&none, sizeof none, sizeof none));
}

TEST(OrgInfo, PackZeroesTheGapsAndUnpackTerminates) {
    _TalvekOrgInfo info;
    // The arrays are filled to their ends with no terminator, so pack must take a fixed count: 12
    // for inn and 66 for orgName.
    std::memset(info.inn, '7', sizeof info.inn);
    std::memset(info.orgName, 'O', sizeof info.orgName);
    info.orgName[3] = '\n';
    Bytes block(TALVEK_TEXT_BLOCK_SIZE, 0xEE);
    qv_talvek_pack_orginfo(block.data(), &info);
    Bytes expected(TALVEK_TEXT_BLOCK_SIZE, 0);
    // inn sits at bytes 0..11 and zeros at 12..15. orgName follows at 16..81 with its newline at
    // 19 kept as is, and zeros fill the rest.
    std::fill_n(expected.begin(), 12, '7');
    std::fill_n(expected.begin() + 16, 66, 'O');
    expected[19] = '\n';
    EXPECT_EQ(expected, block);

    // Gap bytes set to 0x99 must not leak into the unpacked strings, which must end exactly at 12
    // and 66 characters.
    std::fill_n(block.begin() + 12, 4, 0x99);
    std::fill(block.begin() + 82, block.end(), 0x99);
    _TalvekOrgInfo back;
    std::memset(&back, 0xEE, sizeof back);
    qv_talvek_unpack_orginfo(&back, block.data());
    EXPECT_EQ(std::string(12, '7'), back.inn);
    EXPECT_EQ(66u, std::strlen(back.orgName));
    EXPECT_EQ('\n', back.orgName[3]);
}

TEST(Network, AddressesKeepNetworkOrder) {
    // Four 4-byte addresses in wire order; packing what was unpacked must give the same 16 bytes
    // back.
    const Bytes bytes = {0xC0, 0xA8, 0x00, 0x73, 0xFF, 0xFF, 0xFF, 0x00,
                         0xC0, 0xA8, 0x00, 0x01, 0x08, 0x08, 0x08, 0x08};
    _TalvekNetwork net;
    qv_talvek_unpack_network(&net, bytes.data());
    Bytes packed(TALVEK_NETWORK_SIZE, 0xEE);
    qv_talvek_pack_network(packed.data(), &net);
    EXPECT_EQ(bytes, packed);
    // The unpacked address keeps the wire byte order in memory rather than being converted to host
    // order.
    const auto *first = reinterpret_cast<const uint8_t *>(&net.addr);
    EXPECT_EQ((Bytes{0xC0, 0xA8, 0x00, 0x73}), Bytes(first, first + 4));
}
