/* Test general plug-ins, built from the published header alone; each variant is
 * chosen by a definition (see tests/plugin/CMakeLists.txt). */
#include <string.h>

#include "quelmo2_plugin.h"

QUELMO2_DECLARE_RECORD_SIZES

/* What the host did, one letter per call, and what the callbacks saw. */
QUELMO2_EXPORT char common_calls[64];
/* A copy of the info, so it can be read after the callback has returned. It keeps the last
   non-null info, so look at common_info_null first. */
QUELMO2_EXPORT EDIT_INFO common_info;
QUELMO2_EXPORT int common_info_null;
QUELMO2_EXPORT void* common_param_seen;
QUELMO2_EXPORT EDIT_HANDLE* common_handle;
/* Kept from RegisterPlugin so that late_register can still reach the host's table later. */
QUELMO2_EXPORT HOST_APP_TABLE* common_host;
QUELMO2_EXPORT char common_loaded[64];
QUELMO2_EXPORT int common_binary_ok;
QUELMO2_EXPORT uint64_t common_config_window;
QUELMO2_EXPORT void* common_config_module;
/* Rows the enumerations gave while registration was open. */
QUELMO2_EXPORT int common_enumerated_in_register;

/* Only the address matters: it is handed over at registration and compared through
   common_parameter with what param_entry received. */
static int parameter_value;

static void called(char letter)
{
    size_t n = strlen(common_calls);
    /* The last byte is never written and stays zero, so the text is always terminated. The 64
       bytes hold 63 letters; further calls are dropped. */
    if (n + 1 < sizeof common_calls) {
        common_calls[n] = letter;
    }
}

static void seen(EDIT_SECTION* edit)
{
    common_info_null = edit->info == NULL;
    if (edit->info != NULL) {
        common_info = *edit->info;
    }
}

static void import_a(EDIT_SECTION* edit) { called('A'); seen(edit); }
static void import_b(EDIT_SECTION* edit) { called('B'); seen(edit); }
/* Registration is closed once start-up is over. */
static void late_register(EDIT_SECTION* edit)
{
    called('X');
    seen(edit);
    common_host->registerImportMenu(u"late", import_a);
}
static void layer_entry(EDIT_SECTION* edit) { called('L'); seen(edit); }
static void object_entry(EDIT_SECTION* edit) { called('O'); seen(edit); }
static void edit_entry(EDIT_SECTION* edit) { called('E'); seen(edit); }
static void param_entry(void* param) { called('P'); common_param_seen = param; }
static void clear_cache(EDIT_SECTION* edit) { called('C'); seen(edit); }
static void configure(uint64_t window, void* module)
{
    called('G');
    common_config_window = window;
    common_config_module = module;
}

static void project_load(PROJECT_FILE* project)
{
    /* A null result leaves common_loaded empty rather than holding the text of an earlier load. */
    const char* text = project->get_param_string("text");
    called('R');
    common_loaded[0] = 0;
    if (text != NULL) {
        /* Copies at most 63 bytes. The last byte keeps its initial zero, so a longer text is cut
           but still terminated. */
        strncpy(common_loaded, text, sizeof common_loaded - 1);
    }
}

static void project_save(PROJECT_FILE* project)
{
    /* The first byte is zero, so the data survives only if it is stored by its length and not as a
       C string. */
    unsigned char bytes[4] = {0x00, 0x7f, 0xa0, 0xff};
    called('W');
    project->set_param_string("text", COMMON_TEXT);
    project->set_param_binary("bytes", bytes, 4);
    /* Reads back into the same buffer; only the call's own result is kept, the bytes are not
       compared here. */
    common_binary_ok = project->get_param_binary("bytes", bytes, 4);
}

static void count_module(void* param, MODULE_INFO* info)
{
    (void)info;
    /* The parameter is the address of the caller's counter, which grows by one for each row. */
    ++*(int*)param;
}

static void count_effect(void* param, const char16_t* name, int32_t type, int32_t flag)
{
    (void)name;
    (void)type;
    (void)flag;
    ++*(int*)param;
}

static void count_item(void* param, const char16_t* name, int32_t type)
{
    (void)name;
    (void)type;
    ++*(int*)param;
}

#if !defined(COMMON_NO_REGISTER)
void RegisterPlugin(HOST_APP_TABLE* host)
{
    common_host = host;
    called('I');
    host->setPluginInformation(u"test general plug-in");
    host->registerImportMenu(u"インポートA", import_a);
    host->registerImportMenu(u"インポートB", import_b);
    /* The export entry is bound to late_register, so choosing it attempts a registration after
       start-up. */
    host->registerExportMenu(u"エクスポート", late_register);
    host->registerLayerMenu(u"レイヤー項目", layer_entry);
    host->registerObjectMenu(u"オブジェクト項目", object_entry);
    host->registerEditMenu(u"単独", edit_entry);
    host->registerEditMenuParam(u"組\\項目", &parameter_value, param_entry);
    host->registerConfigMenu(u"設定項目", configure);
    host->registerClearCacheHandler(clear_cache);
    host->registerProjectLoadHandler(project_load);
    host->registerProjectSaveHandler(project_save);
#if defined(COMMON_WINDOWS)
    host->registerWindowClient(u"窓A", 11);
    host->registerWindowClient(u"窓B", 12);
    host->registerWindowClient(u"窓C", 13);
#endif
    common_handle = host->createEditHandle();
    /* All three enumerations add to one counter, so a row from any of them makes it nonzero. The
       item call adds one more when it reports success, which shows even a success without rows. */
    common_handle->enum_module_info(&common_enumerated_in_register, count_module);
    common_handle->enum_effect_name(&common_enumerated_in_register, count_effect);
    if (common_handle->enum_effect_item(u"テキスト", &common_enumerated_in_register, count_item)) {
        ++common_enumerated_in_register;
    }
}
#endif

QUELMO2_EXPORT void* common_parameter(void)
{
    return &parameter_value;
}
