#include "effect/LayerDropFileRegistration.h"

#include <cwchar>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectHooks.h"

namespace Effect {

void registerLayerDropFile(const wchar_t* pluginName, const EffectBase& effect, const wchar_t* filter)
{
    const auto& hooks = effectHooks();
    if (!hooks.registerLayerDropFile) {
        return;
    }
    // The text runs to the empty entry that ends it.
    const wchar_t* end = filter;
    while (*end != L'\0') {
        end += std::wcslen(end) + 1;
    }
    hooks.registerLayerDropFile(pluginName, effect.name, std::wstring(filter, end + 1));
}

}  // namespace Effect
