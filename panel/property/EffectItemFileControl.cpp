/*
 * Shows one file path as a row with a button that opens the file picker and a field that displays
 * and clears the path. Choosing and clearing meet in updateFile, which writes through apply, and
 * updateValue refreshes the field from the item. Painting first sets the field's brush by whether
 * this row's effect is the selected one.
 */
#include "panel/property/EffectItemFileControl.h"

#include "dialog/FilePicker.h"
#include "effect/EffectBase.h"
#include "panel/property/EffectItemFileText.h"
#include "panel/property/EffectSetting.h"
#include "window/widget/TextClearButtonControl.h"
#include "window/widget/TextIconButtonControl.h"

namespace Component {

EffectItemFileControl::EffectItemFileControl(EffectSetting* block, Window::WindowControlList& rows,
                                             const std::shared_ptr<Effect::EffectBase>& effect,
                                             Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height)
{
    nameButton = &addChild<Control::TextIconButtonControl>(0, 0, headerWidth, 0);
    nameButton->text = makeLabel(item, *effect);
    nameButton->clickCallback = [this](Control::ButtonControl&) { chooseFile(); };
    field = &addChild<Control::TextClearButtonControl>(headerWidth + marginWidth, 0, 0, 0);
    // Clearing is an ordinary edit with an empty path, so it gets its undo step like a choice
    // does.
    field->clearAction = [this] { updateFile(std::wstring()); };
    field->showClear = [this](std::int32_t, std::int32_t) { return this->item != nullptr && !this->item->path.empty(); };
    // The callback is looked up at hover time, so it may be set after construction or left empty.
    field->hoverAction = [this](Control::TextClearButtonControl&) {
        if (hoverCallback) {
            hoverCallback();
        }
    };
    updateValue();
}

void EffectItemFileControl::chooseFile()
{
    if (this->item == nullptr) {
        return;
    }
    std::wstring path = this->item->path;
    if (Dialog::selectOpenFile(path, this->item->filter)) {
        updateFile(path);
    }
}

void EffectItemFileControl::updateFile(const std::wstring& path)
{
    if (this->item == nullptr) {
        return;
    }
    // The match turns down all candidates, so the other selected objects keep their own files.
    apply([path](Effect::EffectItemFile& target, Edit::Object*) { target.setFilePath(path); }, {},
          [](const Effect::EffectItemFile&) { return false; });
}

void EffectItemFileControl::updateValue()
{
    if (this->item == nullptr) {
        return;
    }
    field->text = fileDisplayText(this->item->path, nullptr, effect->name);
    field->procPaint();
}

void EffectItemFileControl::procPaint()
{
    if (brushes != nullptr) {
        // The field carries the block's selection colour.
        const bool selected = EffectSetting::getSelectedEffect() == effect.get();
        // Must be set before the base class paints, or the field would be drawn with the previous
        // brush.
        field->backgroundBrush = selected ? &brushes->groupingSelect : &brushes->grouping;
    }
    EffectItemControl::procPaint();
}

}  // namespace Component
