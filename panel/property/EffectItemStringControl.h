#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Single-line text row.
class EffectItemStringControl : public EffectItemBaseControl {
public:
    EffectItemStringControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
