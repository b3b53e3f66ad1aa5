/* A test filter plug-in with one item of every kind. Its "mode" selects what
 * the video call does; the audio call scales the sound by "track" / 100. Each
 * call records what it saw and whether a call of the other kind ran at once. */
#include <stdatomic.h>
#include <stddef.h>
#include <time.h>

#include "quelmo2_plugin.h"

QUELMO2_DECLARE_RECORD_SIZES

#ifndef FILTER_FLAG
#define FILTER_FLAG (FILTER_PLUGIN_FLAG_VIDEO | FILTER_PLUGIN_FLAG_AUDIO)
#endif

static FILTER_ITEM_TRACK track = {u"track", u"track", 100.0, 0.0, 200.0, 0.01};
static FILTER_ITEM_CHECK check = {u"check", u"check", true};
static FILTER_ITEM_COLOR color = {u"color", u"color", 0x123456};
/* The entry with the null name ends the list. "again" repeats the value 0 of "pass", so the value
   alone cannot tell these two apart. */
static FILTER_ITEM_SELECT_ITEM modes[] = {{u"pass", 0},  {u"refuse", 1}, {u"resize", 2}, {u"empty", 3},
                                          {u"fault", 4}, {u"invert", 5}, {u"again", 0},  {NULL, 0}};
static FILTER_ITEM_SELECT mode = {u"select", u"mode", 0, modes};
static FILTER_ITEM_TEXT text = {u"text", u"text", u"こんにちは"};
static FILTER_ITEM_TEXT string = {u"string", u"string", u"abc"};
/* Description and pattern each end in a null character; the literal's own terminator adds the
   second one that closes the list. */
static FILTER_ITEM_FILE file = {u"file", u"file", u"/media/a.png", u"Image (*.png)\0*.png\0"};
static FILTER_ITEM_TEXT folder = {u"folder", u"folder", u"/media"};
static unsigned char bytes[4] = {1, 2, 3, 4};
static FILTER_ITEM_DATA data = {u"data", u"data", bytes, 4};
static FILTER_ITEM_CHECK group = {u"group", u"group", false};
static FILTER_ITEM_SEPARATOR separator = {u"separator", u"separator"};
/* Declared ahead because the button record needs its address. */
static void pressButton(EDIT_SECTION* edit);
static FILTER_ITEM_BUTTON button = {u"button", u"button", pressButton};
#ifdef FILTER_BAD_ITEM
static FILTER_ITEM_SEPARATOR unknown = {u"slider", u"Strength"};
#endif

/* The list holds the addresses of the records themselves, so a value written into one is what
   track.value or mode.value reads next. NULL ends it. */
static void* items[] = {&track, &check, &color,     &mode,      &text,   &string, &file, &folder, &data,
                        &group, &separator, &button,
#ifdef FILTER_BAD_ITEM
                        &unknown,
#endif
                        NULL};
#ifdef FILTER_BUTTON_ONLY
/* The track and the button alone, so that the button is the second row of the filter's block. */
static void* buttonItems[] = {&track, &button, NULL};
#define TABLE_ITEMS buttonItems
#else
#define TABLE_ITEMS items
#endif

typedef struct Seen {
    SCENE_INFO scene;
    OBJECT_INFO object;
    double track;
    int calls;
} Seen;

/* What the button's callback saw: the track record, the focused object's place, and
 * whether setting that object's track item to 150 through the section succeeded. */
typedef struct Pressed {
    int calls;
    double track;
    OBJECT_LAYER_FRAME place;
    bool changed;
} Pressed;

static Pressed pressed;

static void pressButton(EDIT_SECTION* edit)
{
    ++pressed.calls;
    pressed.track = track.value;
    OBJECT_HANDLE focus = edit->get_focus_object();
    /* Without a focused object, place and changed keep what an earlier press left there. */
    if (focus != NULL) {
        pressed.place = edit->get_object_layer_frame(focus);
        pressed.changed = edit->set_object_item_value(focus, u"Test Filter", u"track", "150");
    }
}

static Seen video;
static Seen audio;
/* The number of calls of each kind now running; each kind checks the other's counter and adds to
   overlaps. */
static atomic_int inVideo;
static atomic_int inAudio;
static atomic_int overlaps;

/* Gives the full list even in the build whose table offers only buttonItems. */
QUELMO2_EXPORT void** TestItems(void) { return items; }
QUELMO2_EXPORT const Seen* TestVideo(void) { return &video; }
QUELMO2_EXPORT const Seen* TestAudio(void) { return &audio; }
QUELMO2_EXPORT int TestOverlaps(void) { return atomic_load(&overlaps); }
QUELMO2_EXPORT const Pressed* TestPressed(void) { return &pressed; }

static void linger(void)
{
    /* 200000 nanoseconds, or 0.2 ms: it widens the gap between the two looks at track.value, so
       that a call of the other kind has time to show. */
    struct timespec wait = {0, 200000};
    nanosleep(&wait, NULL);
}

static bool procVideo(FILTER_PROC_VIDEO* proc)
{
    /* Raised before the other counter is checked. If both calls are between this step and their
       checks, at least one sees the other. */
    atomic_fetch_add(&inVideo, 1);
    const double seen = track.value;
    linger();
    /* A track value that changed during the wait counts as an overlap too, even when no audio call
       is running. */
    if (atomic_load(&inAudio) != 0 || track.value != seen) {
        atomic_fetch_add(&overlaps, 1);
    }
    bool result = true;
    switch (mode.value) {
    /* Refusing changes only the result; the call is still recorded below. */
    case 1: result = false; break;
    case 2: proc->write_image(NULL, 4, 2); break;
    case 3: proc->write_image(NULL, 0, 0); break;
    /* Volatile keeps the compiler from dropping the write. */
    case 4: *(volatile int*)NULL = 1; break;
    case 5: {
        static unsigned char pixels[64 * 64 * 4];
        const int w = proc->object->width;
        const int h = proc->object->height;
        /* The buffer holds 64 by 64 pixels of four bytes, 16384 in all. A larger image is left as
           it is and the call still succeeds. */
        if (w * h <= 64 * 64) {
            proc->read_image(pixels);
            for (int i = 0; i < w * h * 4; ++i) {
                /* Skips the fourth byte of each pixel, at index 3, 7 and so on; the others are
                   mirrored, so 200 becomes 55. */
                if (i % 4 != 3) {
                    pixels[i] = (unsigned char)(255 - pixels[i]);
                }
            }
            proc->write_image(pixels, w, h);
        }
        break;
    }
    default: break;
    }
    video.scene = *proc->scene;
    video.object = *proc->object;
    video.track = track.value;
    ++video.calls;
    /* Lowered only after the record is written, so the writing counts as part of the running call. */
    atomic_fetch_sub(&inVideo, 1);
    return result;
}

static bool procAudio(FILTER_PROC_AUDIO* proc)
{
    atomic_fetch_add(&inAudio, 1);
    const double seen = track.value;
    linger();
    if (atomic_load(&inVideo) != 0 || track.value != seen) {
        atomic_fetch_add(&overlaps, 1);
    }
    static float samples[192000];
    const int n = proc->object->sample_num <= 192000 ? proc->object->sample_num : 192000;
    /* One buffer serves both channels, so each must be written back before the next is read. */
    for (int channel = 0; channel < 2; ++channel) {
        proc->read_samples(samples, channel);
        for (int i = 0; i < n; ++i) {
            /* At track 150 a sample of 0.5 becomes 0.75, at 0 the sound is silent. */
            samples[i] = samples[i] * (float)(track.value / 100.0);
        }
        proc->write_samples(samples, channel);
    }
    audio.scene = *proc->scene;
    audio.object = *proc->object;
    audio.track = track.value;
    ++audio.calls;
    atomic_fetch_sub(&inAudio, 1);
    /* Mode 1 refuses the audio as well, but only after the scaled samples were written; no other
       mode affects the sound. */
    return mode.value != 1;
}

/* Static because GetFilterPluginTable hands out its address. The fields are filled by position, so
   the label needs its NULL when there is none. */
static FILTER_PLUGIN_TABLE table = {
    FILTER_FLAG,
    u"Test Filter",
#ifdef FILTER_LABEL
    u"テスト分類",
#else
    NULL,
#endif
    u"Test Filter 1.0",
    TABLE_ITEMS,
    procVideo,
    procAudio,
};

QUELMO2_EXPORT FILTER_PLUGIN_TABLE* GetFilterPluginTable(void) { return &table; }
