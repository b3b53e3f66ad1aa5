#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Check box row of a check or script check.
class EffectItemCheckControl : public EffectItemBaseControl {
public:
    EffectItemCheckControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
