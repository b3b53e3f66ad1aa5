#include "effect/EffectPresetTargetList.h"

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

}  // namespace Effect
