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

/* Indexes of the records in the size declaration; 0 marks a record the module's
 * headers did not hold. */
enum {
    QUELMO2_RECORD_LOG_HANDLE = 0,
    QUELMO2_RECORD_CONFIG_HANDLE = 1,
    QUELMO2_RECORD_FONT_INFO = 2,
    QUELMO2_RECORD_SCRIPT_MODULE_CALL = 3,
    QUELMO2_RECORD_SCRIPT_MODULE_FUNCTION = 4,
    QUELMO2_RECORD_SCRIPT_MODULE_TABLE = 5,
    QUELMO2_RECORD_COUNT = 6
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
        {sizeof(LOG_HANDLE), sizeof(CONFIG_HANDLE), sizeof(FONT_INFO), QUELMO2_SCRIPT_MODULE_RECORD_SIZES}};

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
QUELMO2_STATIC_ASSERT(sizeof(QUELMO2_RECORD_SIZES) == 4 + 4 * QUELMO2_RECORD_COUNT, "the declaration is packed");
#undef QUELMO2_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif
