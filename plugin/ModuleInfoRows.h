#pragma once

#include <vector>

#include "effect/EffectService.h"
#include "plugin/ModuleService.h"

namespace Plugin {

// The module list's rows of one plug-in service: name, information and the type's label
// for each plug-in the predicate keeps.
template <class List, class Keep>
std::vector<Effect::ModuleInfo> moduleInfoRows(const List& plugins, int type, Keep keep)
{
    const std::wstring label = ModuleService::getTranslatedTypeLabel(type);
    std::vector<Effect::ModuleInfo> rows;
    for (const auto& plugin : plugins) {
        if (keep(*plugin)) {
            rows.push_back({plugin->name, plugin->information, label, std::wstring(), type});
        }
    }
    return rows;
}

}  // namespace Plugin
