#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Component {

// Row that lists the project's scenes.
class EffectItemSceneControl : public EffectItemBaseControl {
public:
    EffectItemSceneControl(EffectSetting& container, Effect::EffectBase& effect, Effect::EffectItem& item);
};

}  // namespace Component
