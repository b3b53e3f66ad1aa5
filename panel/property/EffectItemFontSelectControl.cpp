/*
 * Runs a font row with two ways to choose: the name button opens a font menu and the value button
 * works on the list entries. The menu delivers a family name, which selectFont turns into an
 * index, so both ways can end in select and its single edit. Labels come from the same shared font
 * list that getSelectList returns, which keeps index and name in step.
 */
#include "panel/property/EffectItemFontSelectControl.h"

#include "command/PopupMenuBuilder.h"
#include "core/SelectList.h"
#include "media/FontDefine.h"
#include "panel/property/EffectItemSelectControl.h"
#include "window/PopupMenu.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextButtonWheelControl.h"

namespace Component {

EffectItemFontSelectControl::EffectItemFontSelectControl(EffectSetting* block, Window::WindowControlList& rows,
                                                         const std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    // The menu is built anew for each click, so it gets the font that is current at that moment.
    nameButton = &addNameButton(makeLabel(item, *effect), [this] {
        Window::PopupMenu menu;
        buildFontMenu(menu);
        menu.show();
    });
    attachValueButton(addChild<Control::TextButtonWheelControl>(headerWidth + marginWidth, 0, 0, 0, 1));
    // Comes last because it writes to the value button attached just above.
    updateValue();
}

const System::SelectList& EffectItemFontSelectControl::getSelectList() const
{
    return Effect::EffectItemFontSelect::getFontList();
}

std::int32_t EffectItemFontSelectControl::getSelectValue() const
{
    return this->item->value;
}

std::wstring EffectItemFontSelectControl::currentFontName() const
{
    return this->item != nullptr ? selectLabel(Effect::EffectItemFontSelect::getFontList(), this->item->value)
                                 : std::wstring();
}

void EffectItemFontSelectControl::buildFontMenu(Window::BaseMenu& menu)
{
    Menu::insertFontMenu(
        menu, [this](Media::FontDefine& define) { selectFont(define.name); }, currentFontName());
}

void EffectItemFontSelectControl::selectFont(const std::wstring& family)
{
    select(Effect::EffectItemFontSelect::findFontIndex(family.c_str()));
}

void EffectItemFontSelectControl::select(std::int32_t value)
{
    if (this->item == nullptr) {
        return;
    }
    // storeSelect replaces an index that is no key of the target's list with the first key, so a
    // failed name lookup cannot store an unknown index.
    apply([value](Effect::EffectItemFontSelect& target, Edit::Object*) { ItemStore::storeSelect(target, value); });
}

void EffectItemFontSelectControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    valueButton->text = currentFontName();
    valueButton->procPaint();
}

}  // namespace Component
