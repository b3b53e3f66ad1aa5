#pragma once

#include "effect/item/EffectItemInteger.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Integer slider row.
class EffectItemIntegerControl : public EffectItemControl<Effect::EffectItemInteger> {
public:
    EffectItemIntegerControl(EffectSetting* block, Window::WindowControlList& rows,
                             const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                             std::int32_t height);
};

}  // namespace Component
