#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Text.h"

namespace Plugin {

// Makes a reader or writer, binds its settings to the next registration index
// and appends it; a plug-in whose making or settings fail is shown and left
// out, so no half-made one is listed. kind names it in the texts ("input").
template <class Made>
std::shared_ptr<Made> registerMade(std::vector<std::shared_ptr<Made>>& plugins, std::int32_t& registrationCount,
                                   const wchar_t* kind, const char* place, const char* className,
                                   const std::function<std::shared_ptr<Made>()>& create,
                                   const std::function<void(const std::wstring&)>& showError)
{
    try {
        std::shared_ptr<Made> plugin = create();
        System::Log::infoW(place, L"register %s plugin [%s]", kind, plugin->name.c_str());
        plugin->initializeConfig(registrationCount);
        plugins.push_back(plugin);
        ++registrationCount;
        return plugin;
    } catch (const std::exception& e) {
        if (showError) {
            showError(System::formatString(L"failed to register %s plugin. [%s]\n\n%s", kind,
                                           System::utf8ToWide(className).c_str(),
                                           System::toWideAnsi(e.what()).c_str()));
        }
        return nullptr;
    }
}

}  // namespace Plugin
