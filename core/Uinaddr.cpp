/*
 * Parses and prints IPv4 addresses, and converts them to and from the 4-byte field of a register
 * record. parseInetAddr reads up to four dot-separated parts with parsePart, each in decimal,
 * octal or hexadecimal. It then requires every part but the last to fit a byte and the last to fit
 * the bits left over, and packs them with the first part highest. The field conversions copy the
 * four bytes as they lie in memory, so the field holds the octets in network order on any host.
 */
#include "Uinaddr.h"

#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One part of the address at p, in C notation. Leaves p after its last digit.
std::optional<uint32_t> parsePart(const char *&p, const char *end) {
    // For example, "010" gives 8 and "0x1F" gives 31. A lone "0" enters the octal branch, finds no
    // digits and gives 0.
    if (p == end || !isDigit(*p))
        return std::nullopt;
    int base = 10;
    if (*p == '0') {
        base = 8;
        ++p;
        if (p != end && (*p == 'x' || *p == 'X')) {
            base = 16;
            ++p;
            if (p == end || hexValue(*p) < 0)  // "0x" alone is a typing slip, not zero
                return std::nullopt;
        }
    }
    uint64_t value = 0;
    for (; p != end; ++p) {
        int digit = base == 16 ? hexValue(*p) : (isDigit(*p) ? *p - '0' : -1);
        if (digit < 0)
            break;
        // A part such as "09" is refused rather than read as 0 followed by trailing text.
        if (digit >= base)  // 8 or 9 in an octal part
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // The check after each digit stops the value before the 64-bit accumulator could wrap.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<InAddrBytes> parseInetAddr(const QByteArray &text) {
    const char *p = text.constData();
    const char *end = p + text.size();
    uint32_t parts[4] = {};
    int count = 0;
    for (;;) {
        const std::optional<uint32_t> part = parsePart(p, end);
        if (!part)
            return std::nullopt;
        parts[count++] = *part;
        if (p == end || *p != '.')
            break;
        // A fifth part is refused, so count never exceeds 4.
        if (count == 4)
            return std::nullopt;
        ++p;
    }
    // Only bytes with codes up to 32 (blanks and control characters) may follow the address.
    for (; p != end; ++p)
        if (static_cast<unsigned char>(*p) > 32)
            return std::nullopt;

    // The last part fills whatever bits the parts before it leave.
    for (int i = 0; i < count - 1; ++i)
        if (parts[i] > 0xFF)
            return std::nullopt;
    // For example, "10.1" has count 2, so the last part may use 24 bits, and the result is 10 <<
    // 24 | 1, which is 10.0.0.1.
    const uint32_t lastMax = count == 1 ? 0xFFFFFFFFu : (0xFFFFFFFFu >> (8 * (count - 1)));
    if (parts[count - 1] > lastMax)
        return std::nullopt;
    uint32_t value = parts[count - 1];
    for (int i = 0; i < count - 1; ++i)
        value |= parts[i] << (24 - 8 * i);
    if (value == 0xFFFFFFFFu)
        return std::nullopt;
    return InAddrBytes{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                       static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

QString formatInetAddr(const InAddrBytes &bytes) {
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

InAddrBytes inAddrFromField(uint32_t field) {
    InAddrBytes bytes;
    // The byte order of the field is kept as stored, with no host-order conversion.
    std::memcpy(bytes.data(), &field, bytes.size());
    return bytes;
}

uint32_t inAddrToField(const InAddrBytes &bytes) {
    uint32_t field = 0;
    std::memcpy(&field, bytes.data(), bytes.size());
    return field;
}
