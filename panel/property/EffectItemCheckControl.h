#pragma once

#include "effect/item/EffectItemCheck.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class CheckButtonControl;
class TextControl;
}  // namespace Control

namespace Component {

// Check box row of a check or script check: a click anywhere on the row toggles it.
class EffectItemCheckControl : public EffectItemControl<Effect::EffectItemCheck> {
public:
    EffectItemCheckControl(EffectSetting* block, Window::WindowControlList& rows,
                           const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                           std::int32_t height);

    void updateValue() override;

    Control::CheckButtonControl* button;
    Control::TextControl* label;
};

}  // namespace Component
