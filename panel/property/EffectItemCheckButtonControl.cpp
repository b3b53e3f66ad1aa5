/*
 * Ties a two-state text button to a boolean item: a toggle is stored through apply, and
 * updateValue copies the stored value back to the button.
 */
#include "panel/property/EffectItemCheckButtonControl.h"

#include "window/widget/CheckTextButtonControl.h"

namespace Component {

EffectItemCheckButtonControl::EffectItemCheckButtonControl(EffectSetting* block, Window::WindowControlList& rows,
                                                           const std::shared_ptr<Effect::EffectBase>& effect,
                                                           Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    if (this->item != nullptr) {
        setHorizontalRange(this->item->left, this->item->right);
    }
    button = &addChild<Control::CheckTextButtonControl>(0, 0, 0, 0);
    button->text = makeLabel(item, *effect);
    button->setCheckCallback([this](Control::CheckButtonControl& checked) {
        // Read once and captured by value, so an item the edit writes gets this state rather than
        // having its own flipped.
        const bool state = checked.checkState;
        apply([state](Effect::EffectItemCheckButton& target, Edit::Object*) {
            ItemStore::storeCheck(target, state);
        });
    });
    // A click that the row itself receives takes the same path as one on the button.
    clickCallback = [this] { button->clickCallback(*button); };
    updateValue();
}

void EffectItemCheckButtonControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    button->checkState = this->item->value;
    button->procPaint();
}

}  // namespace Component
