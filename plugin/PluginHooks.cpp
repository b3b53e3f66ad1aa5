#include "plugin/PluginHooks.h"

namespace Plugin {

PluginHooks& pluginHooks()
{
    static PluginHooks hooks;
    return hooks;
}

}  // namespace Plugin
