/* Script modules: native libraries ("*.mod2") that give scripts C functions.
 *
 * A module exports
 *     SCRIPT_MODULE_TABLE* GetScriptModuleTable(void);
 * and, optionally, the common plug-in entries. Scripts reach its functions with
 * obj.module(name), name being the module's file name without its extension.
 * A function reads its Lua arguments and pushes its results only through the
 * SCRIPT_MODULE_CALL it is given; texts passed in are valid until it returns.
 * Texts of the tables are UTF-16 (char16_t); booleans are one byte. The layouts
 * below only ever grow at the end. Like every module, a script module states
 * QUELMO2_DECLARE_RECORD_SIZES once (see quelmo2_plugin.h), in a file that
 * includes this header above that line; the other order fails to compile. */
#ifndef QUELMO2_SCRIPT_MODULE_H
#define QUELMO2_SCRIPT_MODULE_H

/* Expanded where a module declares its sizes, after the types below exist; it
 * replaces the plug-in header's zeros when that header came first. */
#undef QUELMO2_SCRIPT_MODULE_RECORD_SIZES
#define QUELMO2_SCRIPT_MODULE_RECORD_SIZES \
    sizeof(SCRIPT_MODULE_CALL), sizeof(SCRIPT_MODULE_FUNCTION), sizeof(SCRIPT_MODULE_TABLE)

#include "quelmo2_plugin.h"

#undef QUELMO2_SCRIPT_MODULE_HEADER_BEFORE_SIZES
#define QUELMO2_SCRIPT_MODULE_HEADER_BEFORE_SIZES 2

#ifdef __cplusplus
extern "C" {
#endif

/* Conflicts with the one-element declaration of a QUELMO2_DECLARE_RECORD_SIZES above this
 * header, which would have declared the script module records' sizes as zero. */
extern const char quelmo2_script_module_h_must_come_before_QUELMO2_DECLARE_RECORD_SIZES[2];

typedef struct SCRIPT_MODULE_CALL {
    /* Indexes count the call's arguments from 0; one outside them gives 0, null or false. */
    int (*arg_count)(void);
    int (*arg_int)(int index);
    double (*arg_double)(int index);
    /* Null unless the argument is a text or a number. */
    const char* (*arg_text)(int index);
    void* (*arg_data)(int index);
    /* Fields of a table argument; 0, null or false for anything else. */
    int (*arg_field_int)(int index, const char* key);
    double (*arg_field_double)(int index, const char* key);
    const char* (*arg_field_text)(int index, const char* key);
    int (*arg_length)(int index);
    /* Positions count from 0. */
    int (*arg_element_int)(int index, int position);
    double (*arg_element_double)(int index, int position);
    const char* (*arg_element_text)(int index, int position);
    /* Each return_* pushes one result. */
    void (*return_int)(int value);
    void (*return_double)(double value);
    void (*return_text)(const char* text);
    void (*return_data)(void* pointer);
    void (*return_fields_int)(const char** keys, const int* values, int count);
    void (*return_fields_double)(const char** keys, const double* values, int count);
    void (*return_fields_text)(const char** keys, const char** values, int count);
    void (*return_elements_int)(const int* values, int count);
    void (*return_elements_double)(const double* values, int count);
    void (*return_elements_text)(const char** values, int count);
    /* The call fails with this text once the function returns; its results are dropped. */
    void (*raise_error)(const char* text);
    bool (*arg_bool)(int index);
    void (*return_bool)(bool value);
    bool (*arg_field_bool)(int index, const char* key);
    void (*return_elements_bool)(const bool* values, int count);
    void (*return_fields_bool)(const char** keys, const bool* values, int count);
} SCRIPT_MODULE_CALL;

typedef struct SCRIPT_MODULE_FUNCTION {
    const char16_t* name; /* null ends the list */
    void (*func)(SCRIPT_MODULE_CALL* call);
} SCRIPT_MODULE_FUNCTION;

typedef struct SCRIPT_MODULE_TABLE {
    const char16_t* information; /* shown in the module list; empty keeps the module out of it */
    SCRIPT_MODULE_FUNCTION* functions;
} SCRIPT_MODULE_TABLE;

#ifdef __cplusplus
#define QUELMO2_STATIC_ASSERT static_assert
#else
#define QUELMO2_STATIC_ASSERT _Static_assert
#endif
QUELMO2_STATIC_ASSERT(sizeof(bool) == 1, "booleans are one byte");
QUELMO2_STATIC_ASSERT(sizeof(char16_t) == 2, "texts are UTF-16");
QUELMO2_STATIC_ASSERT(sizeof(SCRIPT_MODULE_FUNCTION) == 16, "a function entry is 16 bytes");
QUELMO2_STATIC_ASSERT(sizeof(SCRIPT_MODULE_CALL) == 28 * sizeof(void*), "the call table is 28 pointers");
QUELMO2_STATIC_ASSERT(sizeof(SCRIPT_MODULE_TABLE) == 2 * sizeof(void*), "the module table is 2 pointers");
#undef QUELMO2_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif
