#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Integer slider row.
class EffectItemIntegerControl : public EffectItemBaseControl {
public:
    EffectItemIntegerControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
