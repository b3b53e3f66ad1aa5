/* Sample input plug-in: 8-bit 4:2:2 YUV4MPEG2 files, handed over as "YUY2". */
/* fseeko and ftello are POSIX, not ISO C: a strict -std=c11 hides them without these. */
#define _POSIX_C_SOURCE 200809L
/* Makes off_t 64 bits wide where it would default to 32, so that fseeko and ftello reach beyond 2
   GiB; like the macro above, it takes effect only when defined before the first system header. */
#define _FILE_OFFSET_BITS 64
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quelmo2_plugin.h"
#include "sample_common.h"
#include "y4m_header.h"

QUELMO2_DECLARE_RECORD_SIZES

typedef struct Y4mFile {
    FILE* file;
    Y4M_HEADER header;
    uint64_t frameBytes;
    /* Where each frame's planes start. */
    int64_t* frames;
    int32_t count;
    /* Holds one frame as it lies in the file; each readVideo call fills it anew. */
    unsigned char* planes;
    /* getInfo hands out this field's address, so it has to stay in the record that lives as long
       as the handle. */
    BITMAP_INFO_HEADER format;
} Y4mFile;

/* Serves closeFile and the failure paths of openFile alike: the record comes zeroed from calloc,
   so pointers not yet set are NULL, which free accepts and fclose does not. */
static void closeY4m(Y4mFile* y4m)
{
    if (y4m->file != NULL) {
        fclose(y4m->file);
    }
    free(y4m->frames);
    free(y4m->planes);
    free(y4m);
}

/* Indexes the frames; a frame cut short by the end of the file is not counted. */
static int indexFrames(Y4mFile* y4m, int64_t fileSize)
{
    int64_t at = y4m->header.size;
    int32_t capacity = 0;
    unsigned char line[Y4M_HEADER_LIMIT];
    while (at < fileSize && y4m->count < INT32_MAX) {
        if (fseeko(y4m->file, at, SEEK_SET) != 0) {
            return -1;
        }
        /* Reads up to 1024 bytes because the header line's length is not known yet; picture data
           read along with it does no harm, since each round seeks anew. */
        const size_t got = fread(line, 1, sizeof(line), y4m->file);
        const size_t head = y4m_frame_header_size(line, got);
        /* head lies within the bytes just read, so the unsigned subtraction does not wrap. At
           640x480 the planes take 640 * 480 + 2 * 320 * 480 = 614400 bytes: with a 6-byte header
           and 614405 bytes left, 614399 is too few and the index ends there, keeping the frames
           found so far. */
        if (head == 0 || (uint64_t)(fileSize - at) - head < y4m->frameBytes) {
            break;
        }
        if (y4m->count == capacity) {
            capacity = capacity == 0 ? 64 : capacity * 2;
            /* Kept apart from y4m->frames until it has succeeded: on failure the old block is
               still there for closeY4m to free. */
            int64_t* grown = realloc(y4m->frames, sizeof(int64_t) * (size_t)capacity);
            if (grown == NULL) {
                return -1;
            }
            y4m->frames = grown;
        }
        y4m->frames[y4m->count++] = at + (int64_t)head;
        at += (int64_t)head + (int64_t)y4m->frameBytes;
    }
    return 0;
}

static INPUT_HANDLE openFile(const char16_t* path)
{
    char name[4096];
    if (!sample_utf8_path(path, name, sizeof(name))) {
        return NULL;
    }
    Y4mFile* y4m = calloc(1, sizeof(Y4mFile));
    if (y4m == NULL) {
        return NULL;
    }
    y4m->file = fopen(name, "rb");
    unsigned char start[Y4M_HEADER_LIMIT];
    const size_t got = y4m->file != NULL ? fread(start, 1, sizeof(start), y4m->file) : 0;
    if (y4m->file == NULL || y4m_parse_header(start, got, &y4m->header) != 0 || fseeko(y4m->file, 0, SEEK_END) != 0) {
        closeY4m(y4m);
        return NULL;
    }
    const int64_t fileSize = ftello(y4m->file);
    y4m->frameBytes = y4m_frame_bytes(&y4m->header);
    y4m->planes = malloc((size_t)y4m->frameBytes);
    /* A file without one whole frame is refused, which keeps count at 1 or more for the clamp in
       readVideo. */
    if (fileSize < 0 || y4m->planes == NULL || indexFrames(y4m, fileSize) != 0 || y4m->count == 0) {
        closeY4m(y4m);
        return NULL;
    }
    BITMAP_INFO_HEADER* format = &y4m->format;
    format->size = sizeof(*format);
    format->width = y4m->header.width;
    format->height = y4m->header.height;
    format->planes = 1;
    format->bit_count = 16;
    format->compression = QUELMO2_FOURCC('Y', 'U', 'Y', '2');
    /* Rows are padded to a multiple of 4 bytes: width 5 gives 10 bytes, rounded up to 12.
       readVideo must use the same pitch, and it returns this size. */
    format->size_image = (uint32_t)(((uint32_t)y4m->header.width * 2 + 3) & ~3u) * (uint32_t)y4m->header.height;
    return y4m;
}

static bool closeFile(INPUT_HANDLE handle)
{
    closeY4m(handle);
    return true;
}

static bool getInfo(INPUT_HANDLE handle, INPUT_INFO* info)
{
    Y4mFile* y4m = handle;
    info->flag = INPUT_INFO_FLAG_VIDEO;
    info->rate = y4m->header.rate;
    info->scale = y4m->header.scale;
    info->n = y4m->count;
    info->format = &y4m->format;
    info->format_size = sizeof(y4m->format);
    return true;
}

/* Rows top to bottom, each pixel pair as Y0 U Y1 V. */
static int32_t readVideo(INPUT_HANDLE handle, int32_t frame, void* buffer)
{
    Y4mFile* y4m = handle;
    if (frame < 0) {
        frame = 0;
    } else if (frame >= y4m->count) {
        frame = y4m->count - 1;
    }
    /* Seeking before the read lets frames be asked for in any order; a failed seek or a short read
       reports 0 bytes. */
    if (fseeko(y4m->file, y4m->frames[frame], SEEK_SET) != 0
        || fread(y4m->planes, 1, (size_t)y4m->frameBytes, y4m->file) != y4m->frameBytes) {
        return 0;
    }
    const int32_t width = y4m->header.width;
    const int32_t height = y4m->header.height;
    const size_t chromaWidth = ((size_t)width + 1) / 2;
    const unsigned char* luma = y4m->planes;
    const unsigned char* u = luma + (size_t)width * (size_t)height;
    const unsigned char* v = u + chromaWidth * (size_t)height;
    const size_t pitch = ((size_t)width * 2 + 3) & ~(size_t)3;
    for (int32_t y = 0; y < height; ++y) {
        unsigned char* out = (unsigned char*)buffer + pitch * (size_t)y;
        const unsigned char* row = luma + (size_t)width * (size_t)y;
        const unsigned char* rowU = u + chromaWidth * (size_t)y;
        const unsigned char* rowV = v + chromaWidth * (size_t)y;
        /* Counts pixel pairs: width 5 has 3, whose 12 bytes fill the pitch exactly. */
        for (size_t x = 0; x < chromaWidth; ++x) {
            out[4 * x] = row[2 * x];
            out[4 * x + 1] = rowU[x];
            /* An odd width repeats its last sample into the row's padding. */
            out[4 * x + 2] = 2 * x + 1 < (size_t)width ? row[2 * x + 1] : row[2 * x];
            out[4 * x + 3] = rowV[x];
        }
    }
    return (int32_t)y4m->format.size_image;
}

static int32_t readAudio(INPUT_HANDLE handle, int32_t start, int32_t length, void* buffer)
{
    (void)handle;
    (void)start;
    (void)length;
    (void)buffer;
    return 0;
}

/* Filled by position, so the order must match INPUT_PLUGIN_TABLE. */
static INPUT_PLUGIN_TABLE table = {
    INPUT_PLUGIN_FLAG_VIDEO | INPUT_PLUGIN_FLAG_CONCURRENT,
    u"YUV4MPEG2 Reader",
    u"YUV4MPEG2 (*.y4m)\0*.y4m\0",
    u"YUV4MPEG2 Reader (sample)",
    openFile,
    closeFile,
    getInfo,
    readVideo,
    readAudio,
    NULL,
    NULL,
    NULL,
};

QUELMO2_EXPORT INPUT_PLUGIN_TABLE* GetInputPluginTable(void) { return &table; }
