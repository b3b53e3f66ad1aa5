/*
 * Shows an item's current choice as text on a button and turns a click into a popup menu of the
 * item's value list. A chosen entry goes through select() to apply(), which writes the value with
 * ItemStore, while updateValue() refreshes the button's text from the item. Without an item,
 * filling the menu, storing and refreshing all return early.
 */
#include "panel/property/EffectItemSelectButtonControl.h"

#include "core/SelectList.h"
#include "panel/property/EffectItemSelectControl.h"
#include "platform/ui/Menu.h"
#include "window/PopupMenu.h"
#include "window/widget/TextButtonControl.h"

namespace Component {

EffectItemSelectButtonControl::EffectItemSelectButtonControl(EffectSetting* block, Window::WindowControlList& rows,
                                                             const std::shared_ptr<Effect::EffectBase>& effect,
                                                             Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    button = &addSpanButton();
    button->clickCallback = [this](Control::ButtonControl&) {
        // The menu is built afresh for each click, so its check mark follows the value held at
        // that moment.
        Window::PopupMenu menu;
        buildMenu(menu);
        menu.show();
    };
    updateValue();
}

void EffectItemSelectButtonControl::buildMenu(Window::BaseMenu& menu)
{
    if (this->item == nullptr) {
        return;
    }
    const System::SelectList& list = *this->item->list;
    for (const auto& entry : list.getNames()) {
        // Copied out of the entry because the callback outlives this pass of the loop.
        const std::int32_t value = entry.first;
        const Window::MenuItem added = menu.insertItem(list.getName(value), [this, value] { select(value); });
        if (value == this->item->value) {
            Platform::Ui::setItemChecked(added.menu, added.commandId, true);
        }
    }
}

void EffectItemSelectButtonControl::select(std::int32_t value)
{
    if (this->item == nullptr) {
        return;
    }
    apply([value](Effect::EffectItemSelectButton& target, Edit::Object*) { ItemStore::storeSelect(target, value); });
}

void EffectItemSelectButtonControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    button->text = selectLabel(*this->item->list, this->item->value);
    button->procPaint();
}

}  // namespace Component
