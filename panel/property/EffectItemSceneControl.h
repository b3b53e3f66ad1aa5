#pragma once

#include "effect/item/EffectItemScene.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Row that lists the project's scenes.
class EffectItemSceneControl : public EffectItemControl<Effect::EffectItemScene> {
public:
    EffectItemSceneControl(EffectSetting* block, Window::WindowControlList& rows,
                           const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                           std::int32_t height);
};

}  // namespace Component
