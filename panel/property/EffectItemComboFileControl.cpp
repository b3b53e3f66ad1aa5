/*
 * Runs a two-button row over an item that holds either a file or a list entry. Choosing a file and
 * selecting an entry both end in apply, which writes the item, records the undo step and shows the
 * value; updateValue then copies the item's name to the value button.
 */
#include "panel/property/EffectItemComboFileControl.h"

#include "core/SelectList.h"
#include "dialog/FilePicker.h"
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextButtonWheelControl.h"

namespace Component {

EffectItemComboFileControl::EffectItemComboFileControl(EffectSetting* block, Window::WindowControlList& rows,
                                                       const std::shared_ptr<Effect::EffectBase>& effect,
                                                       Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    nameButton = &addNameButton(makeLabel(item, *effect), [this] { chooseFile(); });
    nameButton->toolTipText = translate(L"ファイルから選択");
    attachValueButton(addChild<Control::TextButtonWheelControl>(headerWidth + marginWidth, 0, 0, 0, 1));
    updateValue();
}

const System::SelectList& EffectItemComboFileControl::getSelectList() const
{
    // Needs a non-null item, unlike the edit methods, which return early without one.
    return *this->item->list;
}

std::int32_t EffectItemComboFileControl::getSelectValue() const
{
    return this->item->index;
}

void EffectItemComboFileControl::chooseFile()
{
    if (this->item == nullptr) {
        return;
    }
    // The picker works on a copy, so a cancel leaves the item's path alone.
    std::wstring path = this->item->path;
    if (Dialog::selectOpenFile(path, this->item->filter)) {
        updateFile(path);
    }
}

void EffectItemComboFileControl::select(std::int32_t value)
{
    if (this->item == nullptr) {
        return;
    }
    // No match is passed, so matching items of the other selected objects take the value too, each
    // validated against its own list.
    apply([value](Effect::EffectItemComboFile& target, Edit::Object*) { ItemStore::storeComboFile(target, value); });
}

void EffectItemComboFileControl::updateFile(const std::wstring& path)
{
    if (this->item == nullptr) {
        return;
    }
    // A file is this object's alone: nothing is propagated.
    apply([path](Effect::EffectItemComboFile& target, Edit::Object*) { target.setFilePath(path); }, {},
          [](const Effect::EffectItemComboFile&) { return false; });
}

void EffectItemComboFileControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    valueButton->text = this->item->getName();
    valueButton->procPaint();
}

}  // namespace Component
