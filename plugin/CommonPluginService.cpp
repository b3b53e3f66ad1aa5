#include "plugin/CommonPluginService.h"

#include <exception>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"

namespace Plugin {

namespace {

void callEntry(const std::vector<CommonPluginService::MenuEntry>& entries, int index, const char* place,
               const char* notFound)
{
    if (index < 0 || index >= static_cast<int>(entries.size())) {
        throw System::makeException(place, notFound);
    }
    if (entries[static_cast<std::size_t>(index)].call) {
        entries[static_cast<std::size_t>(index)].call();
    }
}

}  // namespace

CommonPluginService::CommonPluginService() = default;
CommonPluginService::~CommonPluginService() = default;

void CommonPluginService::importMenuCallback(int index)
{
    callEntry(importMenus, index, "Plugin::CommonPluginService::importMenuCallback", "not found import menu.");
}

void CommonPluginService::exportMenuCallback(int index)
{
    callEntry(exportMenus, index, "Plugin::CommonPluginService::exportMenuCallback", "not found export menu.");
}

void CommonPluginService::editMenuCallback(int index)
{
    callEntry(editMenus, index, "Plugin::CommonPluginService::editMenuCallback", "not found edit menu.");
}

void CommonPluginService::layerMenuCallback(int index)
{
    callEntry(layerMenus, index, "Plugin::CommonPluginService::layerMenuCallback", "not found layer menu.");
}

void CommonPluginService::objectMenuCallback(int index)
{
    callEntry(objectMenus, index, "Plugin::CommonPluginService::objectMenuCallback", "not found object menu.");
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
