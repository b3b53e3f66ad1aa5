#pragma once

#include "effect/item/EffectItemCheck.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Check box row of a check or script check.
class EffectItemCheckControl : public EffectItemControl<Effect::EffectItemCheck> {
public:
    EffectItemCheckControl(EffectSetting* block, Window::WindowControlList& rows,
                           const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                           std::int32_t height);
};

}  // namespace Component
