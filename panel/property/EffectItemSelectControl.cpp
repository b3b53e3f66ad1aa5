/*
 * Runs a row that pairs a label with a wheel-aware value button working on a list item.
 * EffectItemSelectBase handles clicks and wheel turns, reads the list and the current value
 * through the two getters, and calls back select(), which stores the value through apply().
 * updateValue() brings the button's text in line with the item.
 */
#include "panel/property/EffectItemSelectControl.h"

#include "core/SelectList.h"
#include "window/widget/TextButtonWheelControl.h"
#include "window/widget/TextControl.h"

namespace Component {

// The containsValue() test comes first so that getName() is not asked for a value outside the
// list.
std::wstring selectLabel(const System::SelectList& list, std::int32_t value)
{
    return list.containsValue(value) ? list.getName(value) : std::wstring();
}

EffectItemSelectControl::EffectItemSelectControl(EffectSetting* block, Window::WindowControlList& rows,
                                                 const std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    label = &addChild<Control::TextControl>(0, 0, headerWidth, 0, makeLabel(item, *effect), 0);
    // This has to precede updateValue(), which writes through valueButton, a pointer that starts
    // out null.
    attachValueButton(addChild<Control::TextButtonWheelControl>(headerWidth + marginWidth, 0, 0, 0, 1));
    updateValue();
}

const System::SelectList& EffectItemSelectControl::getSelectList() const
{
    return *this->item->list;
}

std::int32_t EffectItemSelectControl::getSelectValue() const
{
    return this->item->value;
}

void EffectItemSelectControl::select(std::int32_t value)
{
    if (this->item == nullptr) {
        return;
    }
    apply([value](Effect::EffectItemSelect& target, Edit::Object*) { ItemStore::storeSelect(target, value); });
}

void EffectItemSelectControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    valueButton->text = selectLabel(*this->item->list, this->item->value);
    valueButton->procPaint();
}

}  // namespace Component
