#include "plugin/CommonPluginService.h"

#include <exception>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"

namespace Plugin {

CommonPluginService::CommonPluginService() = default;
CommonPluginService::~CommonPluginService() = default;

void CommonPluginService::importMenuCallback(int index)
{
    if (index < 0 || index >= static_cast<int>(importMenus.size())) {
        throw System::makeException("Plugin::CommonPluginService::importMenuCallback", "not found import menu.");
    }
    if (importMenus[static_cast<std::size_t>(index)].call) {
        importMenus[static_cast<std::size_t>(index)].call();
    }
}

void CommonPluginService::exportMenuCallback(int index)
{
    if (index < 0 || index >= static_cast<int>(exportMenus.size())) {
        throw System::makeException("Plugin::CommonPluginService::exportMenuCallback", "not found export menu.");
    }
    if (exportMenus[static_cast<std::size_t>(index)].call) {
        exportMenus[static_cast<std::size_t>(index)].call();
    }
}

void CommonPluginService::editMenuCallback(int index)
{
    if (index < 0 || index >= static_cast<int>(editMenus.size())) {
        throw System::makeException("Plugin::CommonPluginService::editMenuCallback", "not found edit menu.");
    }
    if (editMenus[static_cast<std::size_t>(index)].call) {
        editMenus[static_cast<std::size_t>(index)].call();
    }
}

void CommonPluginService::callClearCacheHandlers()
{
    static const char* place = "Plugin::CommonPluginService::callEditSection";
    for (auto& handler : clearCacheHandlers) {
        if (!handler) {
            continue;
        }
        try {
            System::guardedCall(handler, "callback", place);
        } catch (const std::exception& e) {
            System::Log::error(place, "%s", e.what());
        }
    }
}

}  // namespace Plugin
