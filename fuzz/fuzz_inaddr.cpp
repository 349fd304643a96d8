// IPv4 address texts typed by the operator or read from a register record.
// Properties:
// - a text that parses, formatted and parsed again, gives the same four
//   bytes, and the formatted text is a fixed point (parse, format again);
// - on texts of digits, hex letters, x and points only, the parser agrees
//   with the C library's inet_aton (whose all-ones result, the failure
//   value of inet_addr, is refused);
// - a record's 4-byte field shows as text that parses back to the field.
#include <arpa/inet.h>

#include <cstring>

#include "FuzzCheck.h"
#include "Input.h"
#include "QtFuzzSupport.h"
#include "Uinaddr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const uint32_t field = in.u32();
    const QByteArray text = toByteArray(in.rest());

    const std::optional<InAddrBytes> parsed = parseInetAddr(text);
    if (parsed) {
        const QString shown = formatInetAddr(*parsed);
        FUZZ_CHECK(parseInetAddr(shown.toLatin1()) == parsed);
        FUZZ_CHECK(formatInetAddr(*parseInetAddr(shown.toLatin1())) == shown);
    }

    const bool plain = !text.isEmpty() && text.size() < 64 &&
                       std::strspn(text.constData(), "0123456789abcdefABCDEFxX.") == size_t(text.size());
    if (plain) {
        in_addr libc{};
        const bool ok = inet_aton(text.constData(), &libc) != 0 && libc.s_addr != 0xFFFFFFFFu;
        FUZZ_CHECK(ok == parsed.has_value());
        if (ok) FUZZ_CHECK(std::memcmp(&libc.s_addr, parsed->data(), 4) == 0);
    }

    const InAddrBytes bytes = inAddrFromField(field);
    FUZZ_CHECK(inAddrToField(bytes) == field);
    const std::optional<InAddrBytes> back = parseInetAddr(formatInetAddr(bytes).toLatin1());
    // All ones is the one address that cannot be typed.
    FUZZ_CHECK(field == 0xFFFFFFFFu ? !back : back == bytes);
    return 0;
}
