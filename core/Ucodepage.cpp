/*
 * Converts between Qt strings and Windows-1251 bytes through iconv. Both directions go through
 * UTF-8 and one shared converter, which puts '?' in place of each character iconv rejects instead
 * of failing. fromAnsi first finds the text's length by stopping at maxLen or at the first zero
 * byte, so fixed-size record fields need no terminator.
 */
#include "Ucodepage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

QByteArray convert(const char *to, const char *from, const char *src, size_t len) {
    QByteArray out;
    if (len == 0)
        return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    // Four output bytes per input byte plus slack. If iconv still reports another error, such as a
    // full buffer, the loop stops and keeps what was converted so far.
    out.resize(static_cast<int>(len * 4 + 4));
    char *in = const_cast<char *>(src);
    size_t inLeft = len;
    char *dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // Skip the character that has no counterpart and put a '?' in its place.
        unsigned char lead = static_cast<unsigned char>(*in);
        size_t skip = 1;
        // From UTF-8 the whole sequence is skipped by its lead byte, so a lead of 0xE2 skips 3
        // bytes for a single '?'. In the other direction, one byte is skipped.
        if (std::strcmp(from, "UTF-8") == 0)
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        skip = skip > inLeft ? inLeft : skip;
        in += skip;
        inLeft -= skip;
        if (outLeft == 0)
            break;
        *dst++ = '?';
        --outLeft;
    }
    iconv_close(cd);
    // Shrinks the buffer to the bytes iconv actually wrote.
    out.resize(static_cast<int>(dst - out.data()));
    return out;
}

}  // namespace

QByteArray toAnsi(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return convert("WINDOWS-1251", "UTF-8", utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString fromAnsi(const char *bytes, int maxLen) {
    int len = 0;
    while (len < maxLen && bytes[len] != '\0')
        ++len;
    const QByteArray utf8 = convert("UTF-8", "WINDOWS-1251", bytes, static_cast<size_t>(len));
    return QString::fromUtf8(utf8);
}

QString fromAnsi(const QByteArray &bytes) { return fromAnsi(bytes.constData(), bytes.size()); }
