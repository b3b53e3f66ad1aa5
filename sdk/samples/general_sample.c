/* Sample general plug-in: an Edit menu entry that puts a text object at the cursor, a string
 * and 4,096 bytes kept with every project, a line per cache clear, a configuration entry, and
 * a panel showing a window of its own (an X11 window in one colour). */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

#include "quelmo2_plugin.h"

/* Stated once for the module. The script module header is not included above, so its records'
   sizes stay the plug-in header's zeros. */
QUELMO2_DECLARE_RECORD_SIZES

#define SAMPLE_TEXT "kept by general_sample"
#define SAMPLE_BYTES 4096

static LOG_HANDLE* logger;
/* Null until the last statement of RegisterPlugin; configure uses it without a check. */
static EDIT_HANDLE* edit_handle;
static Display* display;
/* An id on the connection in display, meaningful only while that connection is open. */
static Window window;

/* Logs an ASCII line. */
static void log_line(const char* text)
{
    /* Holds 255 characters and the terminator; a longer line is cut. */
    char16_t wide[256];
    size_t n = 0;
    for (; text[n] != 0 && n + 1 < sizeof wide / sizeof wide[0]; ++n) {
        /* Going through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
           0x00E9, not 0xFFE9. */
        wide[n] = (char16_t)(unsigned char)text[n];
    }
    wide[n] = 0;
    if (logger != NULL) {
        logger->info(logger, wide);
    }
}

/* A pattern that load can compute again instead of keeping a copy. The cast wraps modulo 256: i =
   7 gives 270, stored as 14. */
static unsigned char sample_byte(int i)
{
    return (unsigned char)(i * 37 + 11);
}

static void place_text(EDIT_SECTION* edit)
{
    OBJECT_HANDLE object = edit->create_object(u"テキスト", edit->info->layer, edit->info->frame, 0);
    if (object == NULL) {
        log_line("general_sample: no room for the text");
        return;
    }
    edit->set_object_item_value(object, u"テキスト", u"テキスト", SAMPLE_TEXT);
}

static void project_save(PROJECT_FILE* project)
{
    unsigned char bytes[SAMPLE_BYTES];
    for (int i = 0; i < SAMPLE_BYTES; ++i) {
        bytes[i] = sample_byte(i);
    }
    project->set_param_string("text", SAMPLE_TEXT);
    project->set_param_binary("bytes", bytes, SAMPLE_BYTES);
}

static void project_load(PROJECT_FILE* project)
{
    /* Static, so the 4,096 bytes stay off the stack; the contents of an earlier load remain until
       overwritten. */
    static unsigned char bytes[SAMPLE_BYTES];
    const char* text = project->get_param_string("text");
    char line[200];
    if (text == NULL) {
        log_line("general_sample: the project holds no data");
        return;
    }
    /* A zero result skips the loop, so stale bytes are not compared; otherwise the first mismatch
       ends it. */
    int same = project->get_param_binary("bytes", bytes, SAMPLE_BYTES);
    for (int i = 0; same && i < SAMPLE_BYTES; ++i) {
        same = bytes[i] == sample_byte(i);
    }
    /* The precision caps the project's text at 100 bytes; with the fixed words the line takes at
       most 140 of the 200. */
    snprintf(line, sizeof line, "general_sample: loaded [%.100s], bytes %s", text, same ? "intact" : "changed");
    log_line(line);
}

static void clear_cache(EDIT_SECTION* edit)
{
    char line[80];
    snprintf(line, sizeof line, "general_sample: cache cleared at frame %d", (int)edit->info->frame);
    log_line(line);
}

static void configure(uint64_t owner, void* module)
{
    EDIT_INFO info;
    char line[120];
    (void)owner;
    (void)module;
    /* Zeroed first, so a field the call leaves unwritten logs as 0. */
    memset(&info, 0, sizeof info);
    edit_handle->get_edit_info(&info, (int32_t)sizeof info);
    snprintf(line, sizeof line, "general_sample: configure, scene %dx%d", (int)info.width, (int)info.height);
    log_line(line);
}

/* Its own connection keeps the window alive until the module ends. */
static Window make_window(void)
{
    display = XOpenDisplay(NULL);
    if (display == NULL) {
        /* Zero stands for no window; RegisterPlugin then registers no panel, and the rest of the
           plug-in still works. */
        return 0;
    }
    const int screen = DefaultScreen(display);
    XColor colour = {.red = 0x3c3c, .green = 0xb3b3, .blue = 0x7171, .flags = DoRed | DoGreen | DoBlue};
    if (!XAllocColor(display, DefaultColormap(display, screen), &colour)) {
        /* When the colormap cannot supply the colour, the window is black instead of failing. */
        colour.pixel = BlackPixel(display, screen);
    }
    /* The server fills it with its background: it needs no events of its own. */
    Window made = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 150, 0, 0, colour.pixel);
    /* Xlib buffers requests and no event loop here would send them. Without the flush, the host
       could get an id the server does not know yet. */
    XFlush(display);
    return made;
}

QUELMO2_EXPORT void InitializeLogger(LOG_HANDLE* handle)
{
    logger = handle;
}

QUELMO2_EXPORT void UninitializePlugin(void)
{
    if (display != NULL) {
        /* The window goes first, as destroying it needs the open connection. The null display
           makes a repeated call, or one after a failed open, do nothing. */
        XDestroyWindow(display, window);
        XCloseDisplay(display);
        display = NULL;
    }
}

QUELMO2_EXPORT void RegisterPlugin(HOST_APP_TABLE* host)
{
    host->setPluginInformation(u"general_sample: a text at the cursor, project data and a panel");
    host->registerEditMenu(u"テキストを配置", place_text);
    host->registerProjectLoadHandler(project_load);
    host->registerProjectSaveHandler(project_save);
    host->registerClearCacheHandler(clear_cache);
    host->registerConfigMenu(u"general_sample の設定", configure);
    /* Made before the panel is registered, because the registration passes the window's id. */
    window = make_window();
    if (window != 0) {
        char line[64];
        host->registerWindowClient(u"サンプル", (uint64_t)window);
        snprintf(line, sizeof line, "general_sample: window 0x%lx", (unsigned long)window);
        log_line(line);
    }
    edit_handle = host->createEditHandle();
}
