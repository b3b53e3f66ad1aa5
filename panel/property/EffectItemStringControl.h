#pragma once

#include "effect/item/EffectItemString.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class EditControl;
class TextControl;
}  // namespace Control

namespace Component {

// The label and a one-line editor of the item's string; line breaks are refused. Every change is
// one undo step of this object only.
class EffectItemStringControl : public EffectItemControl<Effect::EffectItemString> {
public:
    EffectItemStringControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);

    void updateValue() override;

    Control::TextControl& label;
    Control::EditControl& editor;

private:
    void onEdit();
};

}  // namespace Component
