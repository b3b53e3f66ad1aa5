/*
 * Ties a labelled check box to a boolean item, storing toggles through apply and showing the
 * stored value in updateValue.
 */
#include "panel/property/EffectItemCheckControl.h"

#include "window/widget/CheckButtonControl.h"
#include "window/widget/TextControl.h"

namespace Component {

EffectItemCheckControl::EffectItemCheckControl(EffectSetting* block, Window::WindowControlList& rows,
                                               const std::shared_ptr<Effect::EffectBase>& effect,
                                               Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    // Fills button and label through reference parameters, so it must come before the first use of
    // button below.
    addLabelledCheck(makeLabel(item, *effect), height, button, label);
    button->setCheckCallback([this](Control::CheckButtonControl& checked) {
        const bool state = checked.checkState;
        apply([state](Effect::EffectItemCheck& target, Edit::Object*) { ItemStore::storeCheck(target, state); });
    });
    updateValue();
}

void EffectItemCheckControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    // Assigning the state directly runs no check callback, so showing a value starts no edit.
    button->checkState = this->item->value;
    button->procPaint();
}

}  // namespace Component
