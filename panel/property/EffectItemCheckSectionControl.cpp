/*
 * Ties a check box to one element of an item's list of per-section states. The constructor and
 * updateSection choose the element from the panel's section, and shownIndex carries that choice to
 * both the check callback and updateValue.
 */
#include "panel/property/EffectItemCheckSectionControl.h"

#include <algorithm>

#include "window/widget/CheckButtonControl.h"
#include "window/widget/TextControl.h"

namespace Component {

EffectItemCheckSectionControl::EffectItemCheckSectionControl(EffectSetting* block, Window::WindowControlList& rows,
                                                             const std::shared_ptr<Effect::EffectBase>& effect,
                                                             Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    if (this->item != nullptr) {
        // Taken once, so later code also tests the list's current size.
        bitCount = static_cast<std::int32_t>(this->item->values.size());
    }
    shownIndex = shownBitIndex(bitCount, getSectionIndex());
    addLabelledCheck(makeLabel(item, *effect), height, button, label);
    button->setCheckCallback([this](Control::CheckButtonControl& checked) {
        const bool state = checked.checkState;
        // Captured with the state, so the write goes to the element shown at the click.
        const std::int32_t index = shownIndex;
        const std::int32_t count = bitCount;
        // One section's state belongs to this object's sections alone: nothing is propagated.
        apply(
            [state, index, count](Effect::EffectItemCheckSection& target, Edit::Object*) {
                if (index >= 0 && index < count && index < static_cast<std::int32_t>(target.values.size())) {
                    target.values[static_cast<std::size_t>(index)] = state;
                }
            },
            {}, [](const Effect::EffectItemCheckSection&) { return false; });
    });
    updateValue();
}

std::int32_t EffectItemCheckSectionControl::shownBitIndex(std::int32_t bitCount, std::int32_t sectionIndex)
{
    // With 3 elements, section 1 gives 1 and section 5 gives 2. An empty list gives -1, which the
    // range tests reject.
    return std::min(bitCount - 1, sectionIndex);
}

void EffectItemCheckSectionControl::updateSection()
{
    const std::int32_t index = shownBitIndex(bitCount, getSectionIndex());
    // Sections past the end share the last element: with 3 elements, going from section 4 to 5
    // keeps index 2 and needs no repaint.
    if (index == shownIndex) {
        return;
    }
    shownIndex = index;
    updateValue();
}

void EffectItemCheckSectionControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    const auto& values = this->item->values;
    // An index outside the list shows as unchecked.
    button->checkState = shownIndex >= 0 && shownIndex < bitCount && shownIndex < static_cast<std::int32_t>(values.size())
                             ? values[static_cast<std::size_t>(shownIndex)]
                             : false;
    button->procPaint();
}

}  // namespace Component
