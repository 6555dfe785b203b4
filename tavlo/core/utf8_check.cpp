/*
 * Validates a buffer in one pass, skipping ASCII in blocks and decoding each longer sequence; the
 * first fault ends it, and an empty buffer passes.
 */
#include "tavlo/core/utf8_check.h"

#include <cstring>

namespace tavlo {

bool isUtf8(const char* data, qsizetype size)
{
    const auto* s = reinterpret_cast<const uchar*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= size) {
            quint64 word;
            // Copying avoids an unaligned read; the mask then finds a set top bit in any of the
            // eight bytes.
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const uchar c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t min;
        char32_t cp;
        // 0xC0 and 0xC1 could only begin overlong forms, so they are refused below.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            min = 0x80;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            min = 0x800;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (size - i < length)
            return false;
        for (int k = 1; k < length; ++k) {
            const uchar next = s[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // E0 80 80 decodes to 0, below the minimum 0x800, and fails as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace tavlo
