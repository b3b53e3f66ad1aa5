#pragma once

#include "effect/item/EffectItemCheckButton.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Toggle text button in the item's span of a row.
class EffectItemCheckButtonControl : public EffectItemControl<Effect::EffectItemCheckButton> {
public:
    EffectItemCheckButtonControl(EffectSetting* block, Window::WindowControlList& rows,
                                 const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                                 std::int32_t height);
};

}  // namespace Component
