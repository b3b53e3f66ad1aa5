#pragma once

#include "effect/item/EffectItemCheckSection.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class CheckButtonControl;
class TextControl;
}  // namespace Control

namespace Component {

// Check row of one section's state: it shows and edits the bit of the panel's current
// section, on the target object only.
class EffectItemCheckSectionControl : public EffectItemControl<Effect::EffectItemCheckSection> {
public:
    EffectItemCheckSectionControl(EffectSetting* block, Window::WindowControlList& rows,
                                  const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                                  std::int32_t height);

    void updateSection() override;
    void updateValue() override;

    // The bit of that section: the last bit for sections past the list.
    static std::int32_t shownBitIndex(std::int32_t bitCount, std::int32_t sectionIndex);

    Control::CheckButtonControl* button;
    Control::TextControl* label;
    std::int32_t bitCount = 0;
    std::int32_t shownIndex = 0;
};

}  // namespace Component
