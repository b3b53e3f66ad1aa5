/* The header lines of YUV4MPEG2 files, as the sample reader reads them. */
#ifndef Y4M_HEADER_H
#define Y4M_HEADER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longer header lines are refused. */
#define Y4M_HEADER_LIMIT 1024
#define Y4M_SIDE_LIMIT 16384

typedef struct Y4M_HEADER {
    int32_t width;
    int32_t height;
    /* Frames per second rate / scale. */
    int32_t rate;
    int32_t scale;
    /* The line with its newline. */
    uint32_t size;
} Y4M_HEADER;

/* 0 for a stream header of 8-bit 4:2:2 pictures ("C422") with a size and a
 * frame rate, each within its limits; -1 for anything else. */
int y4m_parse_header(const unsigned char* bytes, size_t size, Y4M_HEADER* header);
/* The length of the frame header line at bytes, newline included; 0 when none is there. */
size_t y4m_frame_header_size(const unsigned char* bytes, size_t size);
/* Bytes of one frame's planes: Y, then U and V of (width + 1) / 2 columns. */
uint64_t y4m_frame_bytes(const Y4M_HEADER* header);

#ifdef __cplusplus
}
#endif

#endif
