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
 * mismatch."). Records only ever grow at the end. A script module includes
 * quelmo2_script_module.h before that line, in the same file: the line fills in
 * the sizes of the headers included above it (the compiler refuses the other
 * order).
 *
 * The host guards its calls into a module against processor faults (a bad
 * pointer, a division by zero, an illegal instruction): the call fails with an
 * error and the editor goes on. abort(), a failed assert() and exit() are not
 * guarded: they end the editor, after it has written its recovery backup of the
 * open project. Report a failure through the call's return value instead. */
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
    /* width x height 8-bit RGBA pixels, rows top to bottom; nothing without an image.
     * The colour is premultiplied by alpha, as the editor keeps its images: red, green and
     * blue are each at most alpha, and red at half alpha comes as about 128, 0, 0, 128, not
     * 255, 0, 0, 128. */
    void (*read_image)(void* buffer);
    /* Makes the image width x height; a null buffer only resizes it. The buffer is taken as
     * premultiplied, as read_image gives it: 128, 0, 0, 128 is red at half alpha, and a colour
     * channel above alpha adds light to what the image is drawn over. To fade a pixel, scale
     * all four channels alike; scaling alpha alone leaves its colour at full strength (it
     * fades over white and not over black). To change a colour, divide it by alpha, change
     * it, and multiply it by alpha again. */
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

/* ---- General plug-ins ("*.vnx2", export "RegisterPlugin", optionally "GetCommonPluginTable") ----
 *
 * RegisterPlugin(HOST_APP_TABLE*) runs once at start-up; the registration members
 * work only while it runs. Window handles are X11 window ids, module handles the
 * module's dlopen handle. Texts are UTF-16 unless marked UTF-8. */

/* An object of the project; valid inside the section it was obtained in. */
typedef void* OBJECT_HANDLE;

/* A snapshot of the current scene. */
typedef struct EDIT_INFO {
    int32_t width;
    int32_t height;
    int32_t rate;
    int32_t scale;
    int32_t sample_rate;
    int32_t frame;
    int32_t layer;
    int32_t frame_max;
    int32_t layer_max;
    int32_t display_frame_start;
    int32_t display_layer_start;
    int32_t display_frame_num;
    int32_t display_layer_num;
    int32_t select_range_start;
    /* Negative: open up to the scene's end. */
    int32_t select_range_end;
    float grid_bpm_tempo;
    int32_t grid_bpm_beat;
    float grid_bpm_offset;
    int32_t scene_id;
} EDIT_INFO;

typedef struct OBJECT_LAYER_FRAME {
    int32_t layer;
    int32_t start;
    int32_t end;
} OBJECT_LAYER_FRAME;

typedef struct MEDIA_INFO {
    int32_t video_track_num;
    int32_t audio_track_num;
    /* Seconds. */
    double total_time;
    int32_t width;
    int32_t height;
} MEDIA_INFO;

/* Types of MODULE_INFO: script files 1 filter effect, 2 object, 3 camera effect,
 * 4 movement; 5 script module, 6 input, 7 output, 8 filter, 9 general plug-in. */
typedef struct MODULE_INFO {
    int32_t type;
    const char16_t* name;
    const char16_t* information;
} MODULE_INFO;

struct EDIT_HANDLE;

/* Per-project data of the plug-in, kept in the project file. Keys and values are UTF-8. */
typedef struct PROJECT_FILE {
    /* Null when absent; valid until the value changes. */
    const char* (*get_param_string)(const char* key);
    void (*set_param_string)(const char* key, const char* value);
    /* False unless exactly size bytes are stored under the key. */
    bool (*get_param_binary)(const char* key, void* data, int32_t size);
    /* At most 4096 bytes. */
    void (*set_param_binary)(const char* key, const void* data, int32_t size);
    void (*clear_params)(void);
    /* Empty while the project was never saved. */
    const char16_t* (*get_project_file_path)(void);
} PROJECT_FILE;

/* Handed to a callback while an edit (or, with info null, a read) section is open. */
typedef struct EDIT_SECTION {
    EDIT_INFO* info;
    /* length 0 or less takes the default length. */
    OBJECT_HANDLE (*create_object_from_alias)(const char* alias, int32_t layer, int32_t frame, int32_t length);
    OBJECT_HANDLE (*find_object)(int32_t layer, int32_t frame);
    int32_t (*count_object_effect)(OBJECT_HANDLE object, const char16_t* effect);
    OBJECT_LAYER_FRAME (*get_object_layer_frame)(OBJECT_HANDLE object);
    /* UTF-8, valid until the same thread asks again. */
    const char* (*get_object_alias)(OBJECT_HANDLE object);
    /* effect may end in ":N" for the N-th effect of that name. */
    const char* (*get_object_item_value)(OBJECT_HANDLE object, const char16_t* effect, const char16_t* item);
    bool (*set_object_item_value)(OBJECT_HANDLE object, const char16_t* effect, const char16_t* item,
                                  const char* value);
    bool (*move_object)(OBJECT_HANDLE object, int32_t layer, int32_t frame);
    void (*delete_object)(OBJECT_HANDLE object);
    OBJECT_HANDLE (*get_focus_object)(void);
    void (*set_focus_object)(OBJECT_HANDLE object);
    PROJECT_FILE* (*get_project_file)(struct EDIT_HANDLE* handle);
    OBJECT_HANDLE (*get_selected_object)(int32_t index);
    int32_t (*get_selected_object_num)(void);
    bool (*get_mouse_layer_frame)(int32_t* layer, int32_t* frame);
    bool (*pos_to_layer_frame)(int32_t x, int32_t y, int32_t* layer, int32_t* frame);
    bool (*is_support_media_file)(const char16_t* file, bool strict);
    bool (*get_media_info)(const char16_t* file, MEDIA_INFO* info, int32_t size);
    OBJECT_HANDLE (*create_object_from_media_file)(const char16_t* file, int32_t layer, int32_t frame,
                                                   int32_t length);
    OBJECT_HANDLE (*create_object)(const char16_t* effect, int32_t layer, int32_t frame, int32_t length);
    void (*set_cursor_layer_frame)(int32_t layer, int32_t frame);
    void (*set_display_layer_frame)(int32_t layer, int32_t frame);
    void (*set_select_range)(int32_t start, int32_t end);
    void (*set_grid_bpm)(float tempo, int32_t beat, float offset);
    const char16_t* (*get_object_name)(OBJECT_HANDLE object);
    void (*set_object_name)(OBJECT_HANDLE object, const char16_t* name);
    const char16_t* (*get_layer_name)(int32_t layer);
    void (*set_layer_name)(int32_t layer, const char16_t* name);
    const char16_t* (*get_scene_name)(void);
    void (*set_scene_name)(const char16_t* name);
    void (*set_scene_size)(int32_t width, int32_t height);
    void (*set_scene_frame_rate)(int32_t rate, int32_t scale);
    void (*set_scene_sample_rate)(int32_t sample_rate);
} EDIT_SECTION;

/* From createEditHandle; usable from any thread for the whole run. */
typedef struct EDIT_HANDLE {
    /* Runs the function in an edit section on the interface thread and returns after
     * it; false while a file output runs. */
    bool (*call_edit_section)(void (*func)(EDIT_SECTION* edit));
    bool (*call_edit_section_param)(void* param, void (*func)(void* param, EDIT_SECTION* edit));
    /* Copies at most size bytes. */
    void (*get_edit_info)(EDIT_INFO* info, int32_t size);
    void (*restart_host_app)(void);
    /* type 1 filter, 2 input, 3 scene change, 4 control, 5 output; flag 1 video,
     * 2 audio, 4 filter object, 8 camera. */
    void (*enum_effect_name)(void* param,
                             void (*func)(void* param, const char16_t* name, int32_t type, int32_t flag));
    void (*enum_module_info)(void* param, void (*func)(void* param, MODULE_INFO* info));
    uint64_t (*get_host_app_window)(void);
    /* 0 idle, 1 playing, 2 writing a file. */
    int32_t (*get_host_app_state)(void);
    /* Runs the function in a read section on the calling thread. */
    bool (*call_read_section)(void (*func)(EDIT_SECTION* edit));
    bool (*call_read_section_param)(void* param, void (*func)(void* param, EDIT_SECTION* edit));
    bool (*enum_effect_item)(const char16_t* effect, void* param,
                             void (*func)(void* param, const char16_t* item, int32_t type));
} EDIT_HANDLE;

typedef struct COMMON_PLUGIN_TABLE {
    const char16_t* name;
    const char16_t* information;
} COMMON_PLUGIN_TABLE;

struct SCRIPT_MODULE_TABLE;

typedef struct HOST_APP_TABLE {
    void (*setPluginInformation)(const char16_t* information);
    void (*registerInputPlugin)(INPUT_PLUGIN_TABLE* table);
    void (*registerOutputPlugin)(OUTPUT_PLUGIN_TABLE* table);
    void (*registerFilterPlugin)(FILTER_PLUGIN_TABLE* table);
    void (*registerScriptModule)(struct SCRIPT_MODULE_TABLE* table);
    void (*registerImportMenu)(const char16_t* name, void (*func)(EDIT_SECTION* edit));
    void (*registerExportMenu)(const char16_t* name, void (*func)(EDIT_SECTION* edit));
    /* The host shows the window as a dockable panel named name. */
    void (*registerWindowClient)(const char16_t* name, uint64_t window);
    EDIT_HANDLE* (*createEditHandle)(void);
    void (*registerProjectLoadHandler)(void (*func)(PROJECT_FILE* project));
    void (*registerProjectSaveHandler)(void (*func)(PROJECT_FILE* project));
    void (*registerLayerMenu)(const char16_t* name, void (*func)(EDIT_SECTION* edit));
    void (*registerObjectMenu)(const char16_t* name, void (*func)(EDIT_SECTION* edit));
    void (*registerConfigMenu)(const char16_t* name, void (*func)(uint64_t window, void* module));
    /* "group\\item" files the entry in the sub-menu group. */
    void (*registerEditMenu)(const char16_t* name, void (*func)(EDIT_SECTION* edit));
    void (*registerClearCacheHandler)(void (*func)(EDIT_SECTION* edit));
    void (*registerChangeSceneHandler)(void (*func)(EDIT_SECTION* edit));
    void (*registerImportMenuParam)(const char16_t* name, void* param, void (*func)(void* param));
    void (*registerExportMenuParam)(const char16_t* name, void* param, void (*func)(void* param));
    void (*registerLayerMenuParam)(const char16_t* name, void* param, void (*func)(void* param));
    void (*registerObjectMenuParam)(const char16_t* name, void* param, void (*func)(void* param));
    void (*registerEditMenuParam)(const char16_t* name, void* param, void (*func)(void* param));
    void (*registerFileDropHandler)(const char16_t* name, const char16_t* filefilter,
                                       void (*func)(EDIT_SECTION* edit, const char16_t* file));
    void (*registerFileDropParamHandler)(const char16_t* name, const char16_t* filefilter, void* param,
                                             void (*func)(void* param, const char16_t* file));
} HOST_APP_TABLE;

QUELMO2_EXPORT void RegisterPlugin(HOST_APP_TABLE* host);
QUELMO2_EXPORT COMMON_PLUGIN_TABLE* GetCommonPluginTable(void);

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
    QUELMO2_RECORD_HOST_APP_TABLE = 27,
    QUELMO2_RECORD_COMMON_PLUGIN_TABLE = 28,
    QUELMO2_RECORD_PROJECT_FILE = 29,
    QUELMO2_RECORD_EDIT_SECTION = 30,
    QUELMO2_RECORD_EDIT_HANDLE = 31,
    QUELMO2_RECORD_EDIT_INFO = 32,
    QUELMO2_RECORD_OBJECT_LAYER_FRAME = 33,
    QUELMO2_RECORD_MEDIA_INFO = 34,
    QUELMO2_RECORD_MODULE_INFO = 35,
    QUELMO2_RECORD_COUNT = 36
};

typedef struct QUELMO2_RECORD_SIZES {
    uint32_t count;
    uint32_t size[QUELMO2_RECORD_COUNT];
} QUELMO2_RECORD_SIZES;

/* Filled in by the script module header when a module includes it. */
#ifndef QUELMO2_SCRIPT_MODULE_RECORD_SIZES
#define QUELMO2_SCRIPT_MODULE_RECORD_SIZES 0, 0, 0
#endif

/* Declared with one element when the script module header came after the sizes, with two by
 * that header: the two declarations conflict, so that order fails to compile instead of
 * declaring zero sizes. Never defined. */
#define QUELMO2_SCRIPT_MODULE_HEADER_BEFORE_SIZES 1

#define QUELMO2_DECLARE_RECORD_SIZES                                                                        \
    QUELMO2_EXTERN const char                                                                               \
        quelmo2_script_module_h_must_come_before_QUELMO2_DECLARE_RECORD_SIZES                               \
            [QUELMO2_SCRIPT_MODULE_HEADER_BEFORE_SIZES];                                                    \
    QUELMO2_EXTERN QUELMO2_EXPORT const QUELMO2_RECORD_SIZES Quelmo2RecordSizes;                            \
    const QUELMO2_RECORD_SIZES Quelmo2RecordSizes = {                                                      \
        QUELMO2_RECORD_COUNT,                                                                               \
        {sizeof(LOG_HANDLE), sizeof(CONFIG_HANDLE), sizeof(FONT_INFO), QUELMO2_SCRIPT_MODULE_RECORD_SIZES,        \
         sizeof(INPUT_PLUGIN_TABLE), sizeof(INPUT_INFO), sizeof(BITMAP_INFO_HEADER), sizeof(WAVE_FORMAT),         \
         sizeof(FILTER_PLUGIN_TABLE), sizeof(FILTER_ITEM_TRACK), sizeof(FILTER_ITEM_CHECK),                       \
         sizeof(FILTER_ITEM_COLOR), sizeof(FILTER_ITEM_SELECT), sizeof(FILTER_ITEM_SELECT_ITEM),                  \
         sizeof(FILTER_ITEM_TEXT), sizeof(FILTER_ITEM_FILE), sizeof(FILTER_ITEM_DATA),                            \
         sizeof(FILTER_ITEM_SEPARATOR), sizeof(FILTER_ITEM_BUTTON), sizeof(SCENE_INFO), sizeof(OBJECT_INFO),      \
         sizeof(FILTER_PROC_VIDEO), sizeof(FILTER_PROC_AUDIO), sizeof(OUTPUT_PLUGIN_TABLE), sizeof(OUTPUT_INFO),  \
         sizeof(HOST_APP_TABLE), sizeof(COMMON_PLUGIN_TABLE), sizeof(PROJECT_FILE), sizeof(EDIT_SECTION),         \
         sizeof(EDIT_HANDLE), sizeof(EDIT_INFO), sizeof(OBJECT_LAYER_FRAME), sizeof(MEDIA_INFO),                  \
         sizeof(MODULE_INFO)}};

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
QUELMO2_STATIC_ASSERT(sizeof(EDIT_INFO) == 76, "the edit info is nineteen 4-byte fields");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_INFO, select_range_end) == 56, "the selected range's end at 56");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_INFO, grid_bpm_tempo) == 60, "the tempo at 60");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_INFO, scene_id) == 72, "the scene index is the last");
QUELMO2_STATIC_ASSERT(sizeof(OBJECT_LAYER_FRAME) == 12, "layer, start and end");
QUELMO2_STATIC_ASSERT(sizeof(MEDIA_INFO) == 24, "the media info is 24 bytes");
QUELMO2_STATIC_ASSERT(offsetof(MEDIA_INFO, total_time) == 8, "the duration at 8");
QUELMO2_STATIC_ASSERT(offsetof(MEDIA_INFO, height) == 20, "the height is the last");
QUELMO2_STATIC_ASSERT(sizeof(MODULE_INFO) == 24, "the module info is 24 bytes");
QUELMO2_STATIC_ASSERT(offsetof(MODULE_INFO, name) == 8, "the name at 8");
QUELMO2_STATIC_ASSERT(offsetof(MODULE_INFO, information) == 16, "the information at 16");
QUELMO2_STATIC_ASSERT(sizeof(PROJECT_FILE) == 48, "the project data table is six pointers");
QUELMO2_STATIC_ASSERT(offsetof(PROJECT_FILE, get_project_file_path) == 40, "the path is the last");
QUELMO2_STATIC_ASSERT(sizeof(EDIT_SECTION) == 272, "the section is info and 33 functions");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_SECTION, create_object_from_alias) == 8, "the functions follow info");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_SECTION, get_project_file) == 96, "get_project_file is the twelfth");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_SECTION, create_object) == 160, "create_object is the twentieth");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_SECTION, set_scene_sample_rate) == 264, "the sample rate is the last");
QUELMO2_STATIC_ASSERT(sizeof(EDIT_HANDLE) == 88, "the edit handle is eleven functions");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_HANDLE, get_host_app_window) == 48, "the window is the seventh");
QUELMO2_STATIC_ASSERT(offsetof(EDIT_HANDLE, enum_effect_item) == 80, "enum_effect_item is the last");
QUELMO2_STATIC_ASSERT(sizeof(COMMON_PLUGIN_TABLE) == 16, "name and information");
QUELMO2_STATIC_ASSERT(offsetof(COMMON_PLUGIN_TABLE, information) == 8, "the information at 8");
QUELMO2_STATIC_ASSERT(sizeof(HOST_APP_TABLE) == 192, "the host table is 24 functions");
QUELMO2_STATIC_ASSERT(offsetof(HOST_APP_TABLE, registerWindowClient) == 56, "the window client is the eighth");
QUELMO2_STATIC_ASSERT(offsetof(HOST_APP_TABLE, registerEditMenu) == 112, "the edit menu is the fifteenth");
QUELMO2_STATIC_ASSERT(offsetof(HOST_APP_TABLE, registerFileDropParamHandler) == 184, "the last at 184");
QUELMO2_STATIC_ASSERT(sizeof(QUELMO2_RECORD_SIZES) == 4 + 4 * QUELMO2_RECORD_COUNT, "the declaration is packed");
#undef QUELMO2_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif
