/*
 * Puts a push button on the row and looks the item's callback up at each click, so one assigned
 * after construction is used too.
 */
#include "panel/property/EffectItemButtonControl.h"

#include "window/widget/TextButtonControl.h"

namespace Component {

EffectItemButtonControl::EffectItemButtonControl(EffectSetting* block, Window::WindowControlList& rows,
                                                 const std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    button = &addSpanButton();
    button->text = makeLabel(item, *effect);
    button->clickCallback = [this](Control::ButtonControl&) {
        if (this->item != nullptr && this->item->onClick) {
            // Running a copy keeps the function alive even if it replaces the item's onClick.
            const auto callback = this->item->onClick;
            callback();
        }
    };
}

}  // namespace Component
