#include "panel/property/EffectItemCheckControl.h"

#include "window/widget/CheckButtonControl.h"
#include "window/widget/TextControl.h"

namespace Component {

EffectItemCheckControl::EffectItemCheckControl(EffectSetting* block, Window::WindowControlList& rows,
                                               const std::shared_ptr<Effect::EffectBase>& effect,
                                               Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    button = &addChild<Control::CheckButtonControl>(0, 0, height, 0);
    button->backgroundBrushFunction = [this]() -> Control::CheckButtonControl::Brush* {
        return brushes != nullptr ? &brushes->grouping : nullptr;
    };
    label = &addChild<Control::TextControl>(height + marginWidth, 0, 0, 0, makeLabel(item, *effect), 0);
    button->setCheckCallback([this](Control::CheckButtonControl& checked) {
        const bool state = checked.checkState;
        apply([state](Effect::EffectItemCheck& target, Edit::Object*) { ItemStore::storeCheck(target, state); });
    });
    // The label and the blank part of the row toggle as the box does.
    clickCallback = [this] { button->clickCallback(*button); };
    updateValue();
}

void EffectItemCheckControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    button->checkState = this->item->value;
    button->procPaint();
}

}  // namespace Component
