/* Test plug-in modules for the common start-up, built from the published header
 * alone; each variant is chosen by a definition (see tests/plugin/CMakeLists.txt). */
#include "quelmo2_plugin.h"

#if defined(STARTUP_UNDECLARED)
/* No size declaration at all. */
#elif defined(STARTUP_LARGER_LOG)
/* Built against a log handle longer than any host's. */
QUELMO2_EXPORT const QUELMO2_RECORD_SIZES Quelmo2RecordSizes = {3, {48, 56, 16}};
#else
QUELMO2_DECLARE_RECORD_SIZES
#endif

/* What the host did, one letter per call: R, L, C, I, U. */
QUELMO2_EXPORT char startup_calls[16];
QUELMO2_EXPORT uint32_t startup_version;
QUELMO2_EXPORT LOG_HANDLE* startup_logger;
QUELMO2_EXPORT CONFIG_HANDLE* startup_config;

static void called(char letter)
{
    unsigned n = 0;
    while (startup_calls[n] != 0 && n + 1 < sizeof startup_calls) {
        ++n;
    }
    startup_calls[n] = letter;
}

#if !defined(STARTUP_ONLY_START)
uint32_t RequiredVersion(void)
{
    called('R');
#if defined(STARTUP_NEWER)
    return QUELMO2_HOST_VERSION + 1;
#else
    return QUELMO2_HOST_VERSION;
#endif
}

void InitializeLogger(LOG_HANDLE* handle)
{
    called('L');
    startup_logger = handle;
    handle->log(handle, u"log");
    handle->info(handle, u"info");
    handle->warn(handle, u"warn");
    handle->error(handle, u"error");
    handle->verbose(handle, u"verbose 𠮷");
}

void InitializeConfig(CONFIG_HANDLE* handle)
{
    called('C');
    startup_config = handle;
#if defined(STARTUP_FAULT_CONFIG)
    *(volatile int*)0 = 1;
#endif
}

void UninitializePlugin(void)
{
    called('U');
#if defined(STARTUP_FAULT_END)
    *(volatile int*)0 = 1;
#endif
}
#endif

bool InitializePlugin(uint32_t version)
{
    called('I');
    startup_version = version;
#if defined(STARTUP_REFUSE)
    return false;
#else
    return true;
#endif
}
