/* The test script module: built from the published header alone. */
#include "quelmo2_script_module.h"

QUELMO2_DECLARE_RECORD_SIZES

/* Says what it was handed: the data folder and the style's default font. */
static LOG_HANDLE* logger;

void InitializeLogger(LOG_HANDLE* handle)
{
    logger = handle;
}

static void log_pair(const char16_t* label, const char16_t* value)
{
    char16_t line[512];
    size_t n = 0;
    for (; *label != 0 && n < 255; ++label) {
        line[n++] = *label;
    }
    for (; value != 0 && *value != 0 && n < 511; ++value) {
        line[n++] = *value;
    }
    line[n] = 0;
    logger->info(logger, line);
}

void InitializeConfig(CONFIG_HANDLE* config)
{
    if (logger == 0) {
        return;
    }
    log_pair(u"app_data_path=", config->app_data_path);
    const FONT_INFO* font = config->get_font_info(config, "DefaultFamily");
    /* The size as a whole number and tenths, without the C library's formatting. */
    const int tenths = (int)(font->size * 10.0f + 0.5f);
    char16_t size[16] = {u' ', (char16_t)(u'0' + tenths / 100 % 10), (char16_t)(u'0' + tenths / 10 % 10), u'.',
                         (char16_t)(u'0' + tenths % 10), 0};
    char16_t family[256];
    size_t n = 0;
    for (const char16_t* p = font->name; p != 0 && *p != 0 && n < 200; ++p) {
        family[n++] = *p;
    }
    for (const char16_t* p = size; *p != 0; ++p) {
        family[n++] = *p;
    }
    family[n] = 0;
    log_pair(u"default_font=", family);
}

#if defined(CALC_REFUSE)
bool InitializePlugin(uint32_t version)
{
    (void)version;
    return false;
}
#endif

#if defined(CALC_FAULT_END)
void UninitializePlugin(void)
{
    *(volatile int*)0 = 1;
}
#endif

/* The faulting module lists no functions of its own. */
#if !defined(CALC_FAULT)
/* Two results: the sum and the product. */
static void sum(SCRIPT_MODULE_CALL* call)
{
    const int a = call->arg_int(0);
    const int b = call->arg_int(1);
    call->return_int(a + b);
    call->return_int(a * b);
}

/* Pushes a value, then fails with its argument: the value never reaches the script. */
static void fail(SCRIPT_MODULE_CALL* call)
{
    call->return_int(1);
    call->raise_error(call->arg_text(0));
}

/* table.base plus every element of the array argument, scaled by table.scale. */
static void total(SCRIPT_MODULE_CALL* call)
{
    double sum = call->arg_field_int(0, "base");
    const int length = call->arg_length(1);
    for (int i = 0; i < length; ++i) {
        sum += call->arg_element_double(1, i);
    }
    call->return_double(sum * call->arg_field_double(0, "scale"));
    call->return_text(call->arg_field_text(0, "name"));
}

/* Writes through a null pointer: the processor faults inside the module. */
static void crash(SCRIPT_MODULE_CALL* call)
{
    (void)call;
    *(volatile int*)0 = 1;
}

static SCRIPT_MODULE_FUNCTION functions[] = {
    {u"sum", sum},
    {u"fail", fail},
    {u"total", total},
    {u"crash", crash},
    {0, 0},
};
#endif

#if defined(CALC_FAULT)
/* A function list at an address nothing maps: reading it faults. */
static SCRIPT_MODULE_TABLE table = {u"壊れた表", (SCRIPT_MODULE_FUNCTION*)16};
#elif defined(CALC_NO_INFORMATION)
static SCRIPT_MODULE_TABLE table = {u"", functions};
#else
static SCRIPT_MODULE_TABLE table = {u"計算モジュール", functions};
#endif

#ifndef CALC_NO_TABLE
SCRIPT_MODULE_TABLE* GetScriptModuleTable(void)
{
    return &table;
}
#else
SCRIPT_MODULE_TABLE* OtherTable(void)
{
    return &table;
}
#endif
