/* A test output plug-in: writes every frame as getVideo hands it (its own row
 * size), then the sound in blocks of 1000 sample frames, and records what the
 * host answered at the edges. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quelmo2_plugin.h"

/* Writes the video and sound obtained through the host's callbacks to one raw file with no header,
   then makes a few unusual requests and stores the answers. The host reaches output through the
   table from GetOutputPluginTable; the exported getters are meant to be read after that call. */
QUELMO2_DECLARE_RECORD_SIZES

#ifndef OUTPUT_FLAG
#define OUTPUT_FLAG 3
#endif
#ifndef OUTPUT_RESULT
#define OUTPUT_RESULT true
#endif

static OUTPUT_INFO seen;
/* In all three, -1 means that the request was not reached or its answer was not stored. */
static int pastEnd = -1;
static int badFormat = -1;
static int aborted = -1;

QUELMO2_EXPORT const OUTPUT_INFO* TestSeenInfo(void) { return &seen; }
QUELMO2_EXPORT int TestPastEnd(void) { return pastEnd; }
QUELMO2_EXPORT int TestBadFormat(void) { return badFormat; }
QUELMO2_EXPORT int TestAborted(void) { return aborted; }

static bool output(OUTPUT_INFO* oip)
{
    /* Copied first, so the getter has the record even when the file cannot be opened. Pointers
       inside it still refer to the host's data. */
    seen = *oip;
#ifdef OUTPUT_FAULT
    *(volatile int*)NULL = 1;
#endif
    char path[1024];
    size_t n = 0;
    for (; oip->savePath[n] != 0 && n + 1 < sizeof(path); ++n) {
        path[n] = (char)oip->savePath[n];
    }
    path[n] = 0;
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
        return false;
    }
    oip->setBufferSize(8, 2);
    const uint32_t format = QUELMO2_FOURCC('Y', 'U', 'Y', '2');
    /* Two bytes per pixel, with rows rounded up to 4 bytes: width 5 needs 10 and takes 12. */
    const size_t frameBytes = (size_t)((oip->width * 2 + 3) & ~3) * (size_t)oip->height;
    for (int32_t i = 0; i < oip->frameCount; ++i) {
        const void* frame = oip->getVideo(i, format);
        fwrite(frame, 1, frameBytes, file);
        oip->setProgress(i + 1, oip->frameCount);
    }
    if ((oip->flag & OUTPUT_INFO_FLAG_AUDIO) != 0) {
        for (int32_t start = 0; start < oip->audioCount; start += 1000) {
            int32_t obtained = 0;
            /* Asks for 1000 even in the last block; `obtained` limits what is written. */
            const void* samples = oip->getAudio(start, 1000, &obtained, 1);
            fwrite(samples, 4, (size_t)obtained, file);
        }
        /* Only 10 of the 100 requested sample frames lie before the end. */
        oip->getAudio(oip->audioCount - 10, 100, &pastEnd, 1);
    }
    oip->getAudio(0, 100, &badFormat, 2);
    aborted = oip->isAborted() ? 1 : 0;
    fclose(file);
    return OUTPUT_RESULT;
}

static bool config(uint64_t window, void* instance)
{
    (void)window;
    (void)instance;
    return true;
}

static const char16_t* configText(void) { return u"quality 5"; }

static OUTPUT_PLUGIN_TABLE table = {
    OUTPUT_FLAG,
    u"Test Output",
    u"Test output (*.tout)\0*.tout\0",
    u"Test Output 1.0",
    output,
#ifdef OUTPUT_NO_CONFIG
    NULL,
    NULL,
#else
    config,
    configText,
#endif
};

QUELMO2_EXPORT OUTPUT_PLUGIN_TABLE* GetOutputPluginTable(void) { return &table; }
