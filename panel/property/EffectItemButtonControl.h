#pragma once

#include "effect/item/EffectItemButton.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class TextButtonControl;
}

namespace Component {

// Push button over the item's part of the line; a click runs the effect's callback, if any.
class EffectItemButtonControl : public EffectItemControl<Effect::EffectItemButton> {
public:
    EffectItemButtonControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);

    Control::TextButtonControl* button;
};

}  // namespace Component
