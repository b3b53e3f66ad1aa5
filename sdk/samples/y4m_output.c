/* Sample output plug-in: "YUY2" frames into a 4:2:2 YUV4MPEG2 file and 16-bit
 * stereo sound into a WAV file of the same name beside it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quelmo2_plugin.h"
#include "sample_common.h"

QUELMO2_DECLARE_RECORD_SIZES

static void put16(unsigned char* at, uint32_t value)
{
    /* Low byte first whatever the host's byte order, as RIFF files need: 48000 (0xBB80) is stored
       as 80 BB. */
    at[0] = (unsigned char)value;
    at[1] = (unsigned char)(value >> 8);
}

static void put32(unsigned char* at, uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

/* Writes a blank header, then the sound in blocks, then goes back to fill in the header, since the
   data size is known only after the last block. */
static bool writeWave(const char* path, OUTPUT_INFO* oip)
{
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
        return false;
    }
    unsigned char header[44] = {0};
    fwrite(header, 1, sizeof(header), file);
    uint64_t bytes = 0;
    bool ok = true;
    for (int32_t start = 0; start < oip->audioCount && ok; start += 48000) {
        int32_t obtained = 0;
        const void* samples = oip->getAudio(start, 48000, &obtained, 1);
        /* Getting no samples ends the sound early without failing: the header then describes what
           was written. */
        if (obtained <= 0) {
            break;
        }
        /* One sample is 4 bytes: two channels of 16 bits. */
        ok = fwrite(samples, 4, (size_t)obtained, file) == (size_t)obtained;
        bytes += (uint64_t)obtained * 4;
    }
    memcpy(header, "RIFF", 4);
    /* The RIFF size leaves out the file's first 8 bytes: 44 - 8 = 36 plus the data, so 48000
       samples (192000 bytes) give 192036. */
    put32(header + 4, (uint32_t)(36 + bytes));
    memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);
    put16(header + 22, 2);
    put32(header + 24, (uint32_t)oip->audioRate);
    put32(header + 28, (uint32_t)oip->audioRate * 4);
    put16(header + 32, 4);
    put16(header + 34, 16);
    memcpy(header + 36, "data", 4);
    put32(header + 40, (uint32_t)bytes);
    ok = ok && fseek(file, 0, SEEK_SET) == 0 && fwrite(header, 1, sizeof(header), file) == sizeof(header);
    /* fclose stands first in the condition so that the file is closed after a failure too; it also
       flushes, so its result can reveal a late write error. */
    return fclose(file) == 0 && ok;
}

static bool output(OUTPUT_INFO* oip)
{
    char path[4096];
    /* Holds back 8 bytes of the buffer so that ".wav" can be appended below. */
    if (!sample_utf8_path(oip->savePath, path, sizeof(path) - 8)) {
        return false;
    }
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
        return false;
    }
    const size_t width = (size_t)oip->width;
    const size_t height = (size_t)oip->height;
    const size_t chromaWidth = (width + 1) / 2;
    const size_t pitch = (width * 2 + 3) & ~(size_t)3;
    unsigned char* planes = malloc(width * height + 2 * chromaWidth * height);
    bool ok = planes != NULL
              && fprintf(file, "YUV4MPEG2 W%d H%d F%d:%d Ip A1:1 C422\n", oip->width, oip->height, oip->rate,
                         oip->scale) > 0;
    for (int32_t frame = 0; frame < oip->frameCount && ok && !oip->isAborted(); ++frame) {
        const unsigned char* yuy2 = oip->getVideo(frame, QUELMO2_FOURCC('Y', 'U', 'Y', '2'));
        if (yuy2 == NULL) {
            ok = false;
            break;
        }
        unsigned char* u = planes + width * height;
        unsigned char* v = u + chromaWidth * height;
        for (size_t y = 0; y < height; ++y) {
            const unsigned char* row = yuy2 + pitch * y;
            for (size_t x = 0; x < chromaWidth; ++x) {
                planes[width * y + 2 * x] = row[4 * x];
                /* With an odd width the last pair's second luma is padding: at width 5, x = 2
                   would write column 5, which is the next row's first sample or, after the last
                   row, the first of the U plane. */
                if (2 * x + 1 < width) {
                    planes[width * y + 2 * x + 1] = row[4 * x + 2];
                }
                u[chromaWidth * y + x] = row[4 * x + 1];
                v[chromaWidth * y + x] = row[4 * x + 3];
            }
        }
        const size_t size = width * height + 2 * chromaWidth * height;
        ok = fputs("FRAME\n", file) >= 0 && fwrite(planes, 1, size, file) == size;
        oip->setProgress(frame + 1, oip->frameCount);
    }
    free(planes);
    ok = fclose(file) == 0 && ok;
    if (ok && (oip->flag & OUTPUT_INFO_FLAG_AUDIO) != 0) {
        char* dot = strrchr(path, '.');
        char* slash = strrchr(path, '/');
        /* A dot before the last slash belongs to a folder: "/a.b/clip" becomes "/a.b/clip.wav",
           while "/a/clip.y4m" becomes "/a/clip.wav". */
        if (dot == NULL || (slash != NULL && dot < slash)) {
            dot = path + strlen(path);
        }
        strcpy(dot, ".wav");
        ok = writeWave(path, oip);
    }
    return ok;
}

static OUTPUT_PLUGIN_TABLE table = {
    OUTPUT_PLUGIN_FLAG_VIDEO | OUTPUT_PLUGIN_FLAG_AUDIO,
    u"YUV4MPEG2 Writer",
    u"YUV4MPEG2 (*.y4m)\0*.y4m\0",
    u"YUV4MPEG2 Writer (sample)",
    output,
    NULL,
    NULL,
};

QUELMO2_EXPORT OUTPUT_PLUGIN_TABLE* GetOutputPluginTable(void) { return &table; }
