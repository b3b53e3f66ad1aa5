#include "dialog/EffectMenuDialog.h"

#include <algorithm>

#include "core/Singleton.h"
#include "effect/EffectService.h"

namespace Dialog {

void EffectMenuDialog::createItems(ListView& list)
{
    auto* service = System::Singleton<Effect::EffectService>::getInstance();
    if (service == nullptr) {
        return;
    }
    std::vector<Effect::EffectMenuDefine*> defines = service->getEffectList();
    for (const auto& alias : service->getAliases()) {
        defines.push_back(alias.get());
    }
    // Entries the program keeps out of every menu are not listed, and keep their order.
    std::erase_if(defines, [](Effect::EffectMenuDefine* define) { return define->isHiddenFromMenus(); });
    std::stable_sort(defines.begin(), defines.end(), [](const auto* a, const auto* b) { return a->order < b->order; });
    for (Effect::EffectMenuDefine* define : defines) {
        addRow(list, *define);
    }
}

}  // namespace Dialog
