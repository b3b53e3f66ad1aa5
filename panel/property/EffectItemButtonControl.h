#pragma once

#include "effect/item/EffectItemButton.h"
#include "panel/property/EffectItemControl.h"

namespace Component {

// Push button in the item's span of a row.
class EffectItemButtonControl : public EffectItemControl<Effect::EffectItemButton> {
public:
    EffectItemButtonControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);
};

}  // namespace Component
