#pragma once

#include <cstdint>

#include "effect/item/EffectItemInteger.h"
#include "panel/property/EffectItemControl.h"
#include "project/undo/UndoInstance.h"

namespace Control {
class SliderInputControl;
class TextControl;
}  // namespace Control

namespace Component {

// The label and a slider of whole numbers. A drag, a wheel step or a typed value is one undo
// step; only the panel's target object changes, and the effect is not told.
class EffectItemIntegerControl : public EffectItemControl<Effect::EffectItemInteger>, public Undo::UndoInstance {
public:
    EffectItemIntegerControl(EffectSetting* block, Window::WindowControlList& rows,
                             const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                             std::int32_t height);

    void updateValue() override;

    // The slider's value as the item stores it: the nearest whole number, halves away from zero.
    static std::int32_t roundValue(double value);

    Control::TextControl& label;
    Control::SliderInputControl& slider;

protected:
    // What the slider's gesture records at its begin.
    virtual void recordGesture();
    // Stores a changed value inside the change's transaction.
    virtual void storeValue(Edit::UpdateSection& section, Edit::Object* target, std::int32_t value);
    // Evaluates typed expressions and shows the item's own zero text.
    void setUpNumberInput();

private:
    void change();
};

}  // namespace Component
