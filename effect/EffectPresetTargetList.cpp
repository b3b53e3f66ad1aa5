/*
 * Finds effects and their items by exact name with linear scans, so among duplicates the first
 * entry decides.
 */
#include "effect/EffectPresetTargetList.h"

#include "core/Exception.h"

namespace Effect {

bool EffectPresetTargetList::Target::isChecked(const std::wstring& itemName) const
{
    for (const TargetItem& item : items) {
        if (item.itemName == itemName) {
            return item.checked;
        }
    }
    return false;
}

// The reference points into the targets vector, so adding or removing targets can invalidate it.
const EffectPresetTargetList::Target& EffectPresetTargetList::getTarget(const std::wstring& effectName) const
{
    for (const Target& target : targets) {
        if (target.effectName == effectName) {
            return target;
        }
    }
    throw System::makeException("Effect::EffectPresetTargetList::getTarget", "not found effect preset target.");
}

// Gives null where getTarget raises; the pointer lets callers change the target in place.
EffectPresetTargetList::Target* EffectPresetTargetList::findTarget(const std::wstring& effectName)
{
    for (Target& target : targets) {
        if (target.effectName == effectName) {
            return &target;
        }
    }
    return nullptr;
}

}  // namespace Effect
