// IPv4 address text, read and written the way inet_addr and inet_ntoa do.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// Four bytes in network order: the first octet of the dotted form first.
using InAddrBytes = std::array<uint8_t, 4>;

// Parses "a.b.c.d" and the short forms "a.b.c" (c fills 16 bits), "a.b"
// (b fills 24 bits) and "a" (32 bits). Each part is decimal, octal with a
// leading 0, or hexadecimal with 0x/0X. Trailing blanks are allowed, any
// other trailing text is not. All ones is the failure value and refused.
std::optional<InAddrBytes> parseInetAddr(const QByteArray &text);

// Four decimal octets without leading zeros, separated by points.
QString formatInetAddr(const InAddrBytes &bytes);

// The same for a 4-byte field of a register record, in network order.
InAddrBytes inAddrFromField(uint32_t field);
uint32_t inAddrToField(const InAddrBytes &bytes);
