/* The start-up of every plug-in module (*.vni2, *.vno2, *.vnf2, *.vnx2, *.mod2).
 *
 * A module may export any of the five functions below; the host calls them
 * right after loading it, in this order: RequiredVersion, InitializeLogger,
 * InitializeConfig, InitializePlugin; UninitializePlugin before it unloads it.
 * Handles stay valid for the whole run, also after the module was unloaded.
 * Texts are NUL-terminated UTF-16 (char16_t); keys are UTF-8. A text a handle
 * returns stays valid until the next call on the same handle.
 *
 * Every module must also declare, once, the record sizes it was built with:
 *     QUELMO2_DECLARE_RECORD_SIZES
 * at file scope; the host refuses a module without it ("plugin table size
 * mismatch."). Records only ever grow at the end. */
#ifndef QUELMO2_PLUGIN_H
#define QUELMO2_PLUGIN_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#define QUELMO2_EXTERN extern "C"
#else
#define QUELMO2_EXTERN extern
#endif

#define QUELMO2_EXPORT __attribute__((visibility("default")))

/* The host version a module receives; the log's build number. */
#define QUELMO2_HOST_VERSION 2001000u

typedef struct LOG_HANDLE {
    /* Each writes the message unchanged (no format) as one log line. */
    void (*log)(struct LOG_HANDLE* handle, const char16_t* message);
    void (*info)(struct LOG_HANDLE* handle, const char16_t* message);
    void (*warn)(struct LOG_HANDLE* handle, const char16_t* message);
    void (*error)(struct LOG_HANDLE* handle, const char16_t* message);
    void (*verbose)(struct LOG_HANDLE* handle, const char16_t* message);
} LOG_HANDLE;

typedef struct FONT_INFO {
    const char16_t* name;
    float size;
} FONT_INFO;

typedef struct CONFIG_HANDLE {
    /* The data folder, ending in a separator. */
    const char16_t* app_data_path;
    /* From the language section named after the module's file name. */
    const char16_t* (*translate)(struct CONFIG_HANDLE* handle, const char16_t* text);
    const char16_t* (*get_language_text)(struct CONFIG_HANDLE* handle, const char16_t* section, const char16_t* text);
    /* The handle's own record: each call overwrites the last answer. */
    FONT_INFO* (*get_font_info)(struct CONFIG_HANDLE* handle, const char* key);
    /* 0xRRGGBB, 0 when the key has none. */
    int32_t (*get_color_code)(struct CONFIG_HANDLE* handle, const char* key);
    int32_t (*get_layout_size)(struct CONFIG_HANDLE* handle, const char* key);
    /* A negative index gives the number of colours. */
    int32_t (*get_color_code_index)(struct CONFIG_HANDLE* handle, const char* key, int32_t index);
} CONFIG_HANDLE;

/* The optional start-up exports. */
QUELMO2_EXPORT uint32_t RequiredVersion(void);
QUELMO2_EXPORT void InitializeLogger(LOG_HANDLE* logger);
QUELMO2_EXPORT void InitializeConfig(CONFIG_HANDLE* config);
/* false refuses the module. */
QUELMO2_EXPORT bool InitializePlugin(uint32_t version);
QUELMO2_EXPORT void UninitializePlugin(void);

/* ---- Input plug-ins ("*.vni2", export "GetInputPluginTable") ---- */

/* A device-independent bitmap header: rows bottom-up, each padded to 4 bytes. */
typedef struct BITMAP_INFO_HEADER {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bit_count;
    /* 0 uncompressed, else four characters, the first in the lowest byte. */
    uint32_t compression;
    uint32_t size_image;
    int32_t x_pels_per_meter;
    int32_t y_pels_per_meter;
    uint32_t clr_used;
    uint32_t clr_important;
} BITMAP_INFO_HEADER;

typedef struct WAVE_FORMAT {
    /* 1 integer PCM, 3 IEEE float. */
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_sec;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
} WAVE_FORMAT;

#define QUELMO2_FOURCC(a, b, c, d) \
    ((uint32_t)(uint8_t)(a) | (uint32_t)(uint8_t)(b) << 8 | (uint32_t)(uint8_t)(c) << 16 | (uint32_t)(uint8_t)(d) << 24)

#define INPUT_INFO_FLAG_VIDEO 1
#define INPUT_INFO_FLAG_AUDIO 2
#define INPUT_INFO_FLAG_TIME_TO_FRAME 16

/* Zeroed by the host before func_info_get. */
typedef struct INPUT_INFO {
    int32_t flag;
    /* Frame rate rate / scale; every value below 1 refuses the file. */
    int32_t rate;
    int32_t scale;
    int32_t n;
    /* Compression 0 with 24 or 32 bits, or "YUY2", "KT64", "WV64", "ZR48". */
    BITMAP_INFO_HEADER* format;
    int32_t format_size; /* not read */
    int32_t audio_n;
    WAVE_FORMAT* audio_format;
    int32_t audio_format_size; /* not read */
    int32_t reserved;
} INPUT_INFO;

#define INPUT_PLUGIN_FLAG_VIDEO 1
#define INPUT_PLUGIN_FLAG_AUDIO 2
/* Without it the host never calls the table from two threads at once. */
#define INPUT_PLUGIN_FLAG_CONCURRENT 16
#define INPUT_PLUGIN_FLAG_MULTI_TRACK 32

typedef void* INPUT_HANDLE;

/* Copied whole when the module is registered. Filters are NUL-separated
 * (description, pattern list) pairs ended by an empty string. */
typedef struct INPUT_PLUGIN_TABLE {
    int32_t flag;
    const char16_t* name;
    const char16_t* filefilter;
    const char16_t* information;
    /* Null when the file cannot be opened. */
    INPUT_HANDLE (*func_open)(const char16_t* file);
    bool (*func_close)(INPUT_HANDLE ih);
    bool (*func_info_get)(INPUT_HANDLE ih, INPUT_INFO* iip);
    /* Writes one frame in the info's format into buf. */
    int32_t (*func_read_video)(INPUT_HANDLE ih, int32_t frame, void* buf);
    int32_t (*func_read_audio)(INPUT_HANDLE ih, int32_t start, int32_t length, void* buf);
    /* May be null. window: the owner's X11 window id; instance: the module's dlopen handle. */
    bool (*func_config)(uint64_t window, void* instance);
    /* type 0 video, 1 audio; index -1 asks for the track count, else selects
     * that track and answers the index selected. */
    int32_t (*func_set_track)(INPUT_HANDLE ih, int32_t type, int32_t index);
    int32_t (*func_time_to_frame)(INPUT_HANDLE ih, double time);
} INPUT_PLUGIN_TABLE;

QUELMO2_EXPORT INPUT_PLUGIN_TABLE* GetInputPluginTable(void);

/* ---- Filter plug-ins ("*.vnf2", export "GetFilterPluginTable") ---- */

struct EDIT_SECTION;

/* Every item record starts with its kind and name; the host rewrites the value
 * (offset 16) before every call. The records are shared by all instances. */
typedef struct FILTER_ITEM_TRACK {
    const char16_t* type; /* u"track" */
    const char16_t* name;
    double value;
    double s;
    double e;
    double step;
} FILTER_ITEM_TRACK;

/* u"check" and u"group" (false hides the group). */
typedef struct FILTER_ITEM_CHECK {
    const char16_t* type;
    const char16_t* name;
    bool value;
} FILTER_ITEM_CHECK;

typedef struct FILTER_ITEM_COLOR {
    const char16_t* type; /* u"color" */
    const char16_t* name;
    int32_t value; /* 0x00RRGGBB */
} FILTER_ITEM_COLOR;

typedef struct FILTER_ITEM_SELECT_ITEM {
    const char16_t* name; /* null ends the list */
    int32_t value;
} FILTER_ITEM_SELECT_ITEM;

typedef struct FILTER_ITEM_SELECT {
    const char16_t* type; /* u"select" */
    const char16_t* name;
    int32_t value;
    FILTER_ITEM_SELECT_ITEM* list;
} FILTER_ITEM_SELECT;

/* u"text", u"string" and u"folder". */
typedef struct FILTER_ITEM_TEXT {
    const char16_t* type;
    const char16_t* name;
    const char16_t* value;
} FILTER_ITEM_TEXT;

typedef struct FILTER_ITEM_FILE {
    const char16_t* type; /* u"file" */
    const char16_t* name;
    const char16_t* value;
    const char16_t* filefilter;
} FILTER_ITEM_FILE;

typedef struct FILTER_ITEM_DATA {
    const char16_t* type; /* u"data" */
    const char16_t* name;
    void* value;
    int32_t size; /* at most 1024 */
} FILTER_ITEM_DATA;

typedef struct FILTER_ITEM_SEPARATOR {
    const char16_t* type; /* u"separator" */
    const char16_t* name;
} FILTER_ITEM_SEPARATOR;

typedef struct FILTER_ITEM_BUTTON {
    const char16_t* type; /* u"button" */
    const char16_t* name;
    void (*callback)(struct EDIT_SECTION* edit);
} FILTER_ITEM_BUTTON;

typedef struct SCENE_INFO {
    int32_t width;
    int32_t height;
    int32_t rate;
    int32_t scale;
    int32_t sample_rate;
} SCENE_INFO;

typedef struct OBJECT_INFO {
    int64_t id;
    int32_t frame;
    int32_t frame_total;
    double time;
    double time_total;
    /* The current image; 0 when there is none. */
    int32_t width;
    int32_t height;
    /* Audio calls only. */
    int64_t sample_index;
    int64_t sample_total;
    int32_t sample_num;
    int32_t channel_num;
    int64_t effect_id;
    int32_t flag;
} OBJECT_INFO;

typedef struct FILTER_PROC_VIDEO {
    const SCENE_INFO* scene;
    const OBJECT_INFO* object;
    /* width x height 8-bit RGBA pixels, rows top to bottom; nothing without an image. */
    void (*read_image)(void* buffer);
    /* Makes the image width x height; a null buffer only resizes it. */
    void (*write_image)(const void* buffer, int32_t width, int32_t height);
    /* Null here: use read_image and write_image. */
    void* (*image_texture)(void);
    void* (*frame_texture)(void);
} FILTER_PROC_VIDEO;

typedef struct FILTER_PROC_AUDIO {
    const SCENE_INFO* scene;
    const OBJECT_INFO* object;
    /* object->sample_num floats of channel 0 (left) or any other (right). */
    void (*read_samples)(float* buffer, int32_t channel);
    void (*write_samples)(const float* buffer, int32_t channel);
} FILTER_PROC_AUDIO;

#define FILTER_PLUGIN_FLAG_VIDEO 1
#define FILTER_PLUGIN_FLAG_AUDIO 2
#define FILTER_PLUGIN_FLAG_INPUT 4
#define FILTER_PLUGIN_FLAG_FILTER 8

typedef struct FILTER_PLUGIN_TABLE {
    int32_t flag;
    const char16_t* name;
    /* Menu category; null files it under the default one. */
    const char16_t* label;
    const char16_t* information;
    /* Null-terminated, in display order. */
    void** items;
    /* false removes the image (the sound). */
    bool (*func_proc_video)(FILTER_PROC_VIDEO* video);
    bool (*func_proc_audio)(FILTER_PROC_AUDIO* audio);
} FILTER_PLUGIN_TABLE;

QUELMO2_EXPORT FILTER_PLUGIN_TABLE* GetFilterPluginTable(void);

/* ---- Output plug-ins ("*.vno2", export "GetOutputPluginTable") ---- */

#define OUTPUT_INFO_FLAG_VIDEO 1
#define OUTPUT_INFO_FLAG_AUDIO 2

/* Valid during func_output only. */
typedef struct OUTPUT_INFO {
    int32_t flag;
    int32_t width;
    int32_t height;
    int32_t rate;
    int32_t scale;
    int32_t frameCount;
    int32_t audioRate;
    int32_t audioChannels;
    int32_t audioCount;
    int32_t reserved;
    const char16_t* savePath;
    /* format 0 (24-bit BGR), "YUY2", "KT64", "WV64" or "ZR48": bottom-up rows
     * padded to 4 bytes, valid until the next call. */
    void* (*getVideo)(int32_t frame, uint32_t format);
    /* format 1 (16-bit) or 3 (float), interleaved stereo; *obtained is the
     * number of sample frames, fewer at the end. */
    void* (*getAudio)(int32_t start, int32_t length, int32_t* obtained, uint32_t format);
    bool (*isAborted)(void);
    void (*setProgress)(int32_t now, int32_t total);
    void (*setBufferSize)(int32_t videoSize, int32_t audioSize);
} OUTPUT_INFO;

#define OUTPUT_PLUGIN_FLAG_VIDEO 1
#define OUTPUT_PLUGIN_FLAG_AUDIO 2
#define OUTPUT_PLUGIN_FLAG_IMAGE 4

typedef struct OUTPUT_PLUGIN_TABLE {
    /* 0 is taken as video and audio. */
    int32_t flag;
    const char16_t* name;
    const char16_t* filefilter;
    const char16_t* information;
    bool (*func_output)(OUTPUT_INFO* oip);
    /* May be null. window: the save dialog extension's X11 id. */
    bool (*func_config)(uint64_t window, void* instance);
    /* May be null. */
    const char16_t* (*func_get_config_text)(void);
} OUTPUT_PLUGIN_TABLE;

QUELMO2_EXPORT OUTPUT_PLUGIN_TABLE* GetOutputPluginTable(void);

/* Indexes of the records in the size declaration; 0 marks a record the module's
 * headers did not hold. */
enum {
    QUELMO2_RECORD_LOG_HANDLE = 0,
    QUELMO2_RECORD_CONFIG_HANDLE = 1,
    QUELMO2_RECORD_FONT_INFO = 2,
    QUELMO2_RECORD_SCRIPT_MODULE_CALL = 3,
    QUELMO2_RECORD_SCRIPT_MODULE_FUNCTION = 4,
    QUELMO2_RECORD_SCRIPT_MODULE_TABLE = 5,
    QUELMO2_RECORD_INPUT_PLUGIN_TABLE = 6,
    QUELMO2_RECORD_INPUT_INFO = 7,
    QUELMO2_RECORD_BITMAP_INFO_HEADER = 8,
    QUELMO2_RECORD_WAVE_FORMAT = 9,
    QUELMO2_RECORD_FILTER_PLUGIN_TABLE = 10,
    QUELMO2_RECORD_FILTER_ITEM_TRACK = 11,
    QUELMO2_RECORD_FILTER_ITEM_CHECK = 12,
    QUELMO2_RECORD_FILTER_ITEM_COLOR = 13,
    QUELMO2_RECORD_FILTER_ITEM_SELECT = 14,
    QUELMO2_RECORD_FILTER_ITEM_SELECT_ITEM = 15,
    QUELMO2_RECORD_FILTER_ITEM_TEXT = 16,
    QUELMO2_RECORD_FILTER_ITEM_FILE = 17,
    QUELMO2_RECORD_FILTER_ITEM_DATA = 18,
    QUELMO2_RECORD_FILTER_ITEM_SEPARATOR = 19,
    QUELMO2_RECORD_FILTER_ITEM_BUTTON = 20,
    QUELMO2_RECORD_SCENE_INFO = 21,
    QUELMO2_RECORD_OBJECT_INFO = 22,
    QUELMO2_RECORD_FILTER_PROC_VIDEO = 23,
    QUELMO2_RECORD_FILTER_PROC_AUDIO = 24,
    QUELMO2_RECORD_OUTPUT_PLUGIN_TABLE = 25,
    QUELMO2_RECORD_OUTPUT_INFO = 26,
    QUELMO2_RECORD_COUNT = 27
};

typedef struct QUELMO2_RECORD_SIZES {
    uint32_t count;
    uint32_t size[QUELMO2_RECORD_COUNT];
} QUELMO2_RECORD_SIZES;

/* Filled in by the script module header when a module includes it. */
#ifndef QUELMO2_SCRIPT_MODULE_RECORD_SIZES
#define QUELMO2_SCRIPT_MODULE_RECORD_SIZES 0, 0, 0
#endif

#define QUELMO2_DECLARE_RECORD_SIZES                                                                        \
    QUELMO2_EXTERN QUELMO2_EXPORT const QUELMO2_RECORD_SIZES Quelmo2RecordSizes;                            \
    const QUELMO2_RECORD_SIZES Quelmo2RecordSizes = {                                                      \
        QUELMO2_RECORD_COUNT,                                                                               \
        {sizeof(LOG_HANDLE), sizeof(CONFIG_HANDLE), sizeof(FONT_INFO), QUELMO2_SCRIPT_MODULE_RECORD_SIZES,        \
         sizeof(INPUT_PLUGIN_TABLE), sizeof(INPUT_INFO), sizeof(BITMAP_INFO_HEADER), sizeof(WAVE_FORMAT),         \
         sizeof(FILTER_PLUGIN_TABLE), sizeof(FILTER_ITEM_TRACK), sizeof(FILTER_ITEM_CHECK),                       \
         sizeof(FILTER_ITEM_COLOR), sizeof(FILTER_ITEM_SELECT), sizeof(FILTER_ITEM_SELECT_ITEM),                  \
         sizeof(FILTER_ITEM_TEXT), sizeof(FILTER_ITEM_FILE), sizeof(FILTER_ITEM_DATA),                            \
         sizeof(FILTER_ITEM_SEPARATOR), sizeof(FILTER_ITEM_BUTTON), sizeof(SCENE_INFO), sizeof(OBJECT_INFO),      \
         sizeof(FILTER_PROC_VIDEO), sizeof(FILTER_PROC_AUDIO), sizeof(OUTPUT_PLUGIN_TABLE), sizeof(OUTPUT_INFO)}};

#ifdef __cplusplus
#define QUELMO2_STATIC_ASSERT static_assert
#else
#define QUELMO2_STATIC_ASSERT _Static_assert
#endif
QUELMO2_STATIC_ASSERT(sizeof(void*) == 8, "modules are 64-bit");
QUELMO2_STATIC_ASSERT(sizeof(bool) == 1, "booleans are one byte");
QUELMO2_STATIC_ASSERT(sizeof(char16_t) == 2, "texts are UTF-16");
QUELMO2_STATIC_ASSERT(sizeof(LOG_HANDLE) == 40, "the log handle is five pointers");
QUELMO2_STATIC_ASSERT(offsetof(LOG_HANDLE, verbose) == 32, "verbose is the fifth pointer");
QUELMO2_STATIC_ASSERT(sizeof(CONFIG_HANDLE) == 56, "the configuration handle is seven members");
QUELMO2_STATIC_ASSERT(offsetof(CONFIG_HANDLE, get_color_code_index) == 48, "the colour index lookup is the last");
QUELMO2_STATIC_ASSERT(sizeof(FONT_INFO) == 16, "a font record is a pointer and a float");
QUELMO2_STATIC_ASSERT(offsetof(FONT_INFO, size) == 8, "the size follows the name");
QUELMO2_STATIC_ASSERT(sizeof(INPUT_PLUGIN_TABLE) == 96, "the input table is 96 bytes");
QUELMO2_STATIC_ASSERT(offsetof(INPUT_PLUGIN_TABLE, func_open) == 32, "func_open follows the texts");
QUELMO2_STATIC_ASSERT(offsetof(INPUT_PLUGIN_TABLE, func_time_to_frame) == 88, "func_time_to_frame is the last");
QUELMO2_STATIC_ASSERT(sizeof(INPUT_INFO) == 48, "the input info is 48 bytes");
QUELMO2_STATIC_ASSERT(offsetof(INPUT_INFO, format) == 16, "the video format at 16");
QUELMO2_STATIC_ASSERT(offsetof(INPUT_INFO, audio_n) == 28, "the sample count at 28");
QUELMO2_STATIC_ASSERT(offsetof(INPUT_INFO, audio_format) == 32, "the audio format at 32");
QUELMO2_STATIC_ASSERT(sizeof(BITMAP_INFO_HEADER) == 40, "the bitmap header is 40 bytes");
QUELMO2_STATIC_ASSERT(offsetof(BITMAP_INFO_HEADER, compression) == 16, "the compression at 16");
QUELMO2_STATIC_ASSERT(sizeof(WAVE_FORMAT) == 16, "the wave format is 16 bytes");
QUELMO2_STATIC_ASSERT(offsetof(WAVE_FORMAT, bits_per_sample) == 14, "the sample bits last");
QUELMO2_STATIC_ASSERT(sizeof(FILTER_PLUGIN_TABLE) == 56, "the filter table is 56 bytes");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_PLUGIN_TABLE, items) == 32, "the items at 32");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_PLUGIN_TABLE, func_proc_audio) == 48, "func_proc_audio is the last");
QUELMO2_STATIC_ASSERT(sizeof(FILTER_ITEM_TRACK) == 48, "a track item is 48 bytes");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_ITEM_TRACK, value) == 16, "item values at 16");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_ITEM_CHECK, value) == 16, "item values at 16");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_ITEM_COLOR, value) == 16, "item values at 16");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_ITEM_SELECT, list) == 24, "the select list at 24");
QUELMO2_STATIC_ASSERT(sizeof(FILTER_ITEM_SELECT_ITEM) == 16, "a select entry is 16 bytes");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_ITEM_TEXT, value) == 16, "item values at 16");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_ITEM_FILE, filefilter) == 24, "the file filter at 24");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_ITEM_DATA, size) == 24, "the data size at 24");
QUELMO2_STATIC_ASSERT(sizeof(FILTER_ITEM_SEPARATOR) == 16, "a separator is kind and name");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_ITEM_BUTTON, callback) == 16, "the callback at 16");
QUELMO2_STATIC_ASSERT(sizeof(SCENE_INFO) == 20, "the scene record is 20 bytes");
QUELMO2_STATIC_ASSERT(sizeof(OBJECT_INFO) == 80, "the object record is 80 bytes");
QUELMO2_STATIC_ASSERT(offsetof(OBJECT_INFO, time) == 16, "the time at 16");
QUELMO2_STATIC_ASSERT(offsetof(OBJECT_INFO, width) == 32, "the image size at 32");
QUELMO2_STATIC_ASSERT(offsetof(OBJECT_INFO, sample_index) == 40, "the sample position at 40");
QUELMO2_STATIC_ASSERT(offsetof(OBJECT_INFO, sample_num) == 56, "the block samples at 56");
QUELMO2_STATIC_ASSERT(offsetof(OBJECT_INFO, effect_id) == 64, "the effect id at 64");
QUELMO2_STATIC_ASSERT(offsetof(OBJECT_INFO, flag) == 72, "the flag at 72");
QUELMO2_STATIC_ASSERT(sizeof(FILTER_PROC_VIDEO) == 48, "the video call record is 48 bytes");
QUELMO2_STATIC_ASSERT(offsetof(FILTER_PROC_VIDEO, frame_texture) == 40, "frame_texture is the last");
QUELMO2_STATIC_ASSERT(sizeof(FILTER_PROC_AUDIO) == 32, "the audio call record is 32 bytes");
QUELMO2_STATIC_ASSERT(sizeof(OUTPUT_PLUGIN_TABLE) == 56, "the output table is 56 bytes");
QUELMO2_STATIC_ASSERT(offsetof(OUTPUT_PLUGIN_TABLE, func_output) == 32, "func_output follows the texts");
QUELMO2_STATIC_ASSERT(offsetof(OUTPUT_PLUGIN_TABLE, func_get_config_text) == 48, "the settings text is the last");
QUELMO2_STATIC_ASSERT(sizeof(OUTPUT_INFO) == 88, "the output info is 88 bytes");
QUELMO2_STATIC_ASSERT(offsetof(OUTPUT_INFO, audioCount) == 32, "the sample count at 32");
QUELMO2_STATIC_ASSERT(offsetof(OUTPUT_INFO, savePath) == 40, "the path at 40");
QUELMO2_STATIC_ASSERT(offsetof(OUTPUT_INFO, setBufferSize) == 80, "setBufferSize is the last");
QUELMO2_STATIC_ASSERT(sizeof(QUELMO2_RECORD_SIZES) == 4 + 4 * QUELMO2_RECORD_COUNT, "the declaration is packed");
#undef QUELMO2_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif
