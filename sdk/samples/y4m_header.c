/*
 * Parses the text headers of a YUV4MPEG2 stream held in memory and computes the size of a frame's
 * pixels. The stream header is parsed first: its size field is the offset just past its newline,
 * and its width and height feed the frame size. Each frame then has its own header line, measured
 * separately, ahead of its pixels. Nothing is kept between calls.
 */
#include "y4m_header.h"

#include <string.h>

static const char kMagic[] = "YUV4MPEG2";

/* A decimal number of at most nine digits; the end of its digits through *end. */
static int readNumber(const unsigned char* p, const unsigned char* limit, int64_t* value, const unsigned char** end)
{
    int64_t n = 0;
    int digits = 0;
    /* Reading stops after a tenth digit, enough to tell that the number is too long while n stays
       far from overflow. */
    while (p < limit && *p >= '0' && *p <= '9' && digits < 10) {
        n = n * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || digits > 9) {
        return -1;
    }
    *value = n;
    *end = p;
    return 0;
}

/* Returns 0, or -1 with *header untouched: the fields are written only after every check has
   passed. */
int y4m_parse_header(const unsigned char* bytes, size_t size, Y4M_HEADER* header)
{
    const size_t magic = sizeof(kMagic) - 1;
    if (bytes == NULL || size < magic || memcmp(bytes, kMagic, magic) != 0) {
        return -1;
    }
    /* Bounds the search for the newline, so a large buffer without one is not scanned whole. */
    const size_t scan = size < Y4M_HEADER_LIMIT ? size : Y4M_HEADER_LIMIT;
    const unsigned char* line = memchr(bytes, '\n', scan);
    if (line == NULL) {
        return -1;
    }
    int64_t width = 0;
    int64_t height = 0;
    int64_t rate = 0;
    int64_t scale = 0;
    int chroma422 = 0;
    const unsigned char* p = bytes + magic;
    while (p < line) {
        /* A space must precede each parameter, so "YUV4MPEG2X" fails here on its first pass. */
        if (*p != ' ') {
            return -1;
        }
        ++p;
        /* A space right before the newline is accepted. */
        if (p == line) {
            break;
        }
        const unsigned char tag = *p++;
        const unsigned char* end = p;
        while (end < line && *end != ' ') {
            ++end;
        }
        const unsigned char* after = p;
        switch (tag) {
        case 'W':
            /* Requiring after to equal end refuses trailing characters, as in "W640x". */
            if (readNumber(p, end, &width, &after) != 0 || after != end) {
                return -1;
            }
            break;
        case 'H':
            if (readNumber(p, end, &height, &after) != 0 || after != end) {
                return -1;
            }
            break;
        case 'F':
            /* "F30000:1001" gives rate 30000 and scale 1001; the colon must lie inside the
               parameter. */
            if (readNumber(p, end, &rate, &after) != 0 || after >= end || *after != ':'
                || readNumber(after + 1, end, &scale, &after) != 0 || after != end) {
                return -1;
            }
            break;
        case 'C':
            /* Only plain 8-bit 4:2:2; "C422p10" and the others are other layouts. */
            chroma422 = end - p == 3 && memcmp(p, "422", 3) == 0;
            if (!chroma422) {
                return -1;
            }
            break;
        default:
            /* I, A and X carry nothing the reader needs. */
            break;
        }
        p = end;
    }
    /* Parameters may come in any order, so completeness is checked here. Missing ones still hold 0
       and are refused, including an absent C. */
    if (!chroma422 || width < 1 || height < 1 || width > Y4M_SIDE_LIMIT || height > Y4M_SIDE_LIMIT || rate < 1
        || scale < 1 || rate > INT32_MAX || scale > INT32_MAX) {
        return -1;
    }
    header->width = (int32_t)width;
    header->height = (int32_t)height;
    header->rate = (int32_t)rate;
    header->scale = (int32_t)scale;
    header->size = (uint32_t)(line - bytes + 1);
    return 0;
}

size_t y4m_frame_header_size(const unsigned char* bytes, size_t size)
{
    /* Six bytes are the five letters and the one after them, which keeps a longer word such as
       "FRAMES" from matching. */
    if (bytes == NULL || size < 6 || memcmp(bytes, "FRAME", 5) != 0 || (bytes[5] != '\n' && bytes[5] != ' ')) {
        return 0;
    }
    const size_t scan = size < Y4M_HEADER_LIMIT ? size : Y4M_HEADER_LIMIT;
    const unsigned char* line = memchr(bytes, '\n', scan);
    return line == NULL ? 0 : (size_t)(line - bytes + 1);
}

uint64_t y4m_frame_bytes(const Y4M_HEADER* header)
{
    const uint64_t width = (uint64_t)header->width;
    const uint64_t height = (uint64_t)header->height;
    /* Two chroma planes of full height and half width, rounded up: 5x2 gives 10 + 2 * 3 * 2 = 22
       bytes. */
    return width * height + 2 * ((width + 1) / 2) * height;
}
