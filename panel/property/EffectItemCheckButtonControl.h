#pragma once

#include "effect/item/EffectItemCheckButton.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class CheckTextButtonControl;
}

namespace Component {

// A check shown as a two-state text button over the item's part of the line.
class EffectItemCheckButtonControl : public EffectItemControl<Effect::EffectItemCheckButton> {
public:
    EffectItemCheckButtonControl(EffectSetting* block, Window::WindowControlList& rows,
                                 const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                                 std::int32_t height);

    void updateValue() override;

    Control::CheckTextButtonControl* button;
};

}  // namespace Component
