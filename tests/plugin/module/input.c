/* A test input plug-in: what a file holds comes from words in its name.
 * Words: rgb24 rgb32 rgb16 yuy2 kt64 wv64 zr48 abcd (video formats), pcm float
 * tag2 (audio), rate0 chan0 (values below 1), none (refused), fault (a null
 * write while reading a frame). Each call records how many calls ran at once. */
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "quelmo2_plugin.h"

/* Serves a table of callbacks through GetInputPluginTable, along with exported getters that let a
   test read what those callbacks recorded. openFile copies the path into a TestFile, and later
   calls search that name for words to decide which formats, values and failures to produce.
   getInfo has to run before readVideo and readAudio, because it fills in the headers from which
   they take their layout. The counters and last-seen values belong to the module, not to a handle,
   and nothing here resets them. */
QUELMO2_DECLARE_RECORD_SIZES

#ifndef INPUT_WAIT_MS
#define INPUT_WAIT_MS 0
#endif
#ifndef INPUT_FLAG
#define INPUT_FLAG (INPUT_PLUGIN_FLAG_VIDEO | INPUT_PLUGIN_FLAG_AUDIO)
#endif

typedef struct TestFile {
    char name[256];
    BITMAP_INFO_HEADER video;
    WAVE_FORMAT audio;
    int selected[2];
} TestFile;

static atomic_int running;
static atomic_int mostAtOnce;
static atomic_int opens;
static atomic_int closes;
/* Still -1 for a track type until setTrack selects an index for it. */
static int lastSelected[2] = {-1, -1};
static uint64_t configWindow;
static void* configInstance;

QUELMO2_EXPORT int TestMostAtOnce(void) { return atomic_load(&mostAtOnce); }
QUELMO2_EXPORT int TestOpenCount(void) { return atomic_load(&opens); }
QUELMO2_EXPORT int TestCloseCount(void) { return atomic_load(&closes); }
QUELMO2_EXPORT int TestSelectedTrack(int type) { return lastSelected[type]; }
QUELMO2_EXPORT uint64_t TestConfigWindow(void) { return configWindow; }
QUELMO2_EXPORT void* TestConfigInstance(void) { return configInstance; }

/* Waits for a second caller, at most `limit` milliseconds: under the host's
 * lock none comes, with flag 16 it does. */
static void enter(int limit)
{
    /* The fetch returns the old value, so the caller itself is added: a second thread arriving
       before the first leaves gets 2. */
    int now = atomic_fetch_add(&running, 1) + 1;
    int most = atomic_load(&mostAtOnce);
    /* Raises the maximum without a lock. A failed exchange reloads `most`, so the loop also ends
       once another thread has stored an equal or higher value. */
    while (now > most && !atomic_compare_exchange_weak(&mostAtOnce, &most, now)) {
    }
    /* One pass sleeps about a millisecond. The maximum never falls, so after two callers have met
       once, later calls no longer wait here. */
    for (int waited = 0; waited < limit && atomic_load(&mostAtOnce) < 2; ++waited) {
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
}

static void leave(void) { atomic_fetch_sub(&running, 1); }

static int has(const TestFile* file, const char* word) { return strstr(file->name, word) != NULL; }

static INPUT_HANDLE openFile(const char16_t* path)
{
    TestFile* file = calloc(1, sizeof(TestFile));
    size_t n = 0;
    /* Stops after 255 characters, so the last byte zeroed by calloc ends the string. The cast
       keeps the low byte of each unit, which is enough for the ASCII words. */
    for (; path[n] != 0 && n + 1 < sizeof(file->name); ++n) {
        file->name[n] = (char)path[n];
    }
    enter(INPUT_WAIT_MS);
    leave();
    if (has(file, "none")) {
        free(file);
        return NULL;
    }
    atomic_fetch_add(&opens, 1);
    return file;
}

static bool closeFile(INPUT_HANDLE handle)
{
    atomic_fetch_add(&closes, 1);
    free(handle);
    return true;
}

static bool getInfo(INPUT_HANDLE handle, INPUT_INFO* info)
{
    TestFile* file = handle;
    BITMAP_INFO_HEADER* v = &file->video;
    v->size = sizeof(*v);
    v->width = 6;
    v->height = 4;
    v->planes = 1;
    struct {
        const char* word;
        uint32_t compression;
        uint16_t bits;
    } formats[] = {
        {"rgb24", 0, 24},
        {"rgb32", 0, 32},
        {"rgb16", 0, 16},
        {"yuy2", QUELMO2_FOURCC('Y', 'U', 'Y', '2'), 16},
        {"kt64", QUELMO2_FOURCC('K', 'T', '6', '4'), 64},
        {"wv64", QUELMO2_FOURCC('W', 'V', '6', '4'), 64},
        {"zr48", QUELMO2_FOURCC('Z', 'R', '4', '8'), 48},
        {"abcd", QUELMO2_FOURCC('A', 'B', 'C', 'D'), 24},
    };
    /* There is no break, so with several format words in a name the last matching row wins. With
       none, bit_count stays 0 and the video flag is not added. */
    for (size_t i = 0; i < sizeof(formats) / sizeof(formats[0]); ++i) {
        if (has(file, formats[i].word)) {
            info->flag |= INPUT_INFO_FLAG_VIDEO;
            v->compression = formats[i].compression;
            v->bit_count = formats[i].bits;
        }
    }
    info->rate = has(file, "rate0") ? 0 : 30000;
    info->scale = 1001;
    info->n = 10;
    /* Points into the TestFile, so it is valid until closeFile frees the handle. */
    info->format = v;
    WAVE_FORMAT* a = &file->audio;
    /* "tag2" wins over "float". Float gives 32 bits and a block of 2 * 32 / 8 = 8 bytes, the
       others 16 bits and 4 bytes; "chan0" makes the block and the byte rate 0. */
    a->format_tag = has(file, "tag2") ? 2 : has(file, "float") ? 3 : 1;
    a->channels = has(file, "chan0") ? 0 : 2;
    a->samples_per_sec = 44100;
    a->bits_per_sample = a->format_tag == 3 ? 32 : 16;
    a->block_align = (uint16_t)(a->channels * a->bits_per_sample / 8);
    a->avg_bytes_per_sec = a->samples_per_sec * a->block_align;
    if (has(file, "pcm") || has(file, "float") || has(file, "tag2") || has(file, "chan0")) {
        info->flag |= INPUT_INFO_FLAG_AUDIO;
        info->audio_n = 88200;
        info->audio_format = a;
    }
    if (has(file, "own")) {
        info->flag |= INPUT_INFO_FLAG_TIME_TO_FRAME;
    }
    return true;
}

/* Pixel (x, y) of frame f, bottom-up rows: byte i of the pixel is x + 16 y + 64 f + i. */
static int32_t readVideo(INPUT_HANDLE handle, int32_t frame, void* buffer)
{
    TestFile* file = handle;
    enter(INPUT_WAIT_MS);
    if (has(file, "fault")) {
        *(volatile int*)NULL = 1;
    }
    const BITMAP_INFO_HEADER* v = &file->video;
    const int bytes = v->bit_count / 8;
    /* Rows are padded to a multiple of 4 bytes: rgb24 needs 6 * 3 = 18 and takes 20, while rgb16
       needs 12 and stays at 12. */
    const int row = (v->width * bytes + 3) & ~3;
    unsigned char* out = buffer;
    for (int y = 0; y < v->height; ++y) {
        for (int x = 0; x < v->width; ++x) {
            for (int i = 0; i < bytes; ++i) {
                /* Row 0 goes last in the buffer, at byte 60 for rgb24. The cast wraps at 256, so
                   frame 4 has the same bytes as frame 0. */
                out[(v->height - 1 - y) * row + x * bytes + i] = (unsigned char)(x + 16 * y + 64 * frame + i);
            }
        }
    }
    leave();
    return row * v->height;
}

/* Sample s of channel c is s + c (16-bit), or (s + c) / 65536 as float. */
static int32_t readAudio(INPUT_HANDLE handle, int32_t start, int32_t length, void* buffer)
{
    TestFile* file = handle;
    int32_t count = length;
    /* Cuts the request at the end of the sound: start 88000 with length 500 gives 200 samples, and
       a start at or past 88200 gives 0. */
    if (start + count > 88200) {
        count = start >= 88200 ? 0 : 88200 - start;
    }
    for (int32_t s = 0; s < count; ++s) {
        for (int c = 0; c < 2; ++c) {
            if (file->audio.format_tag == 3) {
                ((float*)buffer)[2 * s + c] = (float)(start + s + c) / 65536.0f;
            } else {
                ((int16_t*)buffer)[2 * s + c] = (int16_t)(start + s + c);
            }
        }
    }
    return count;
}

static bool config(uint64_t window, void* instance)
{
    configWindow = window;
    configInstance = instance;
    return true;
}

static int32_t setTrack(INPUT_HANDLE handle, int32_t type, int32_t index)
{
    TestFile* file = handle;
    /* A negative index asks for the number of tracks and selects nothing. */
    if (index < 0) {
        return type == 0 ? 3 : 0;
    }
    /* `type` indexes two-element arrays, so it must be 0 or 1. */
    file->selected[type] = index;
    lastSelected[type] = index;
#ifdef INPUT_WRONG_TRACK
    return index + 1;
#else
    return index;
#endif
}

static int32_t timeToFrame(INPUT_HANDLE handle, double time)
{
    (void)handle;
    return (int32_t)(time * 1000.0);
}

/* The entries are positional, so they must keep the header's field order; a NULL in place of
   config keeps the later ones in position. */
static INPUT_PLUGIN_TABLE table = {
    INPUT_FLAG,
    u"Test Input",
    u"Test files (*.tin)\0*.tin\0",
    u"Test Input 1.0",
    openFile,
    closeFile,
    getInfo,
    readVideo,
    readAudio,
#ifdef INPUT_NO_CONFIG
    NULL,
#else
    config,
#endif
    setTrack,
    timeToFrame,
};

QUELMO2_EXPORT INPUT_PLUGIN_TABLE* GetInputPluginTable(void) { return &table; }
