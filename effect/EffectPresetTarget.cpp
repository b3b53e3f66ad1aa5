/*
 * Looks up an item's check mark by linear search; the first match decides.
 */
#include "effect/EffectPresetTarget.h"

namespace Effect {

bool EffectPresetTarget::isChecked(const std::wstring& name) const
{
    for (const Item& item : items) {
        if (item.name == name) {
            return item.checked;
        }
    }
    return false;
}

}  // namespace Effect
