/* What the samples share: a module text as a UTF-8 path. */
#ifndef SAMPLE_COMMON_H
#define SAMPLE_COMMON_H

#include <stddef.h>
#include <stdint.h>
#include <uchar.h>

/* UTF-16 to UTF-8 into out (of `size` bytes); 0 when it does not fit. */
static inline int sample_utf8_path(const char16_t* text, char* out, size_t size)
{
    size_t n = 0;
    for (; *text != 0; ++text) {
        uint32_t c = *text;
        /* Reading text[1] stays inside the text: at worst it is the terminator, which fails the
           range test. */
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            /* Each half gives ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. */
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t)(text[1] - 0xDC00);
            ++text;
        }
        unsigned char bytes[4];
        size_t count = 0;
        if (c < 0x80) {
            bytes[count++] = (unsigned char)c;
        } else if (c < 0x800) {
            /* For 0xE9 the two bytes are C3 and A9. */
            bytes[count++] = (unsigned char)(0xC0 | c >> 6);
            bytes[count++] = (unsigned char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[count++] = (unsigned char)(0xE0 | c >> 12);
            bytes[count++] = (unsigned char)(0x80 | (c >> 6 & 0x3F));
            bytes[count++] = (unsigned char)(0x80 | (c & 0x3F));
        } else {
            bytes[count++] = (unsigned char)(0xF0 | c >> 18);
            bytes[count++] = (unsigned char)(0x80 | (c >> 12 & 0x3F));
            bytes[count++] = (unsigned char)(0x80 | (c >> 6 & 0x3F));
            bytes[count++] = (unsigned char)(0x80 | (c & 0x3F));
        }
        /* The 1 keeps room for the terminator: with size 4, "abc" fits and "abcd" does not.
           Checked before copying, so no character is written in part; on failure out is left
           unterminated. */
        if (n + count + 1 > size) {
            return 0;
        }
        for (size_t i = 0; i < count; ++i) {
            out[n++] = (char)bytes[i];
        }
    }
    out[n] = 0;
    return 1;
}

#endif
