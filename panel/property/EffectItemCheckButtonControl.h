#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Toggle text button in the item's span of a row.
class EffectItemCheckButtonControl : public EffectItemBaseControl {
public:
    EffectItemCheckButtonControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
