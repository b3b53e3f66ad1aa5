/*
 * Keeps the one shared set of hooks, built on first use, and reports failures through it.
 */
#include "plugin/PluginHooks.h"

namespace Plugin {

PluginHooks& pluginHooks()
{
    static PluginHooks hooks;
    return hooks;
}

void showFailure(const std::exception& e)
{
    if (const auto& show = pluginHooks().showExceptionBox) {
        show(e.what());
    }
}

}  // namespace Plugin
