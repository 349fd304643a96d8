/*
 * Converts UTF-8 text to single-byte Windows-1251 by decoding one code point at a time and mapping
 * it through fromCodePoint. A malformed or cut-off sequence gives one '?' for its lead byte, and
 * decoding resumes at the next byte.
 */
#include "Cp1251.h"

namespace talvek_emu {

namespace {

char fromCodePoint(unsigned cp) {
    if (cp < 0x80) return char(cp);
    // The Cyrillic range А..я is contiguous in both encodings: U+0410 maps to 0xC0 and U+044F to
    // 0xFF.
    if (cp >= 0x0410 && cp <= 0x044F) return char(0xC0 + (cp - 0x0410));
    switch (cp) {
    case 0x0401: return char(0xA8);  // Ё
    case 0x0451: return char(0xB8);  // ё
    case 0x2116: return char(0xB9);  // №
    case 0x00AB: return char(0xAB);  // «
    case 0x00BB: return char(0xBB);  // »
    default: return '?';
    }
}

}  // namespace

std::string toCp1251(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // Counts the continuation bytes from the lead byte's high bits; a stray continuation byte
        // (10xxxxxx) or an invalid lead gives -1.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2
                                            : (lead >> 3) == 0x1E ? 3 : -1;
        // i + extra is the index of the sequence's last byte, so a sequence that would run past
        // the end of the string becomes '?'.
        if (extra < 0 || i + size_t(extra) >= utf8.size()) {
            out += '?';
            ++i;
            continue;
        }
        // 0x3F >> extra keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for
        // three-byte, 0x07 for four-byte sequences.
        unsigned cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        out += valid ? fromCodePoint(cp) : '?';
        // On a bad sequence only the lead byte is consumed, so the following bytes are examined
        // again as possible leads.
        i += valid ? size_t(extra) + 1 : 1;
    }
    return out;
}

}  // namespace talvek_emu
