/*
 * Edits an item's string in a single-line field and keeps field and item in step in both
 * directions. A change in the field goes through onEdit() into the item, and updateValue() brings
 * outside changes back into the field. Both compare the texts first, so an update that follows the
 * user's own typing neither reloads the field nor disturbs the caret.
 */
#include "panel/property/EffectItemStringControl.h"

#include <algorithm>

#include "media/resource/StyleBrushSet.h"
#include "panel/property/EffectItemOwnEdit.h"
#include "window/widget/EditControl.h"
#include "window/widget/TextControl.h"

namespace Component {

namespace {

// A pattern that matches one character other than carriage return and line feed.
const wchar_t kLineCharacters[] = L"[^\r\n]";

}  // namespace

EffectItemStringControl::EffectItemStringControl(EffectSetting* block, Window::WindowControlList& rows,
                                                 const std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height),
      label(addChild<Control::TextControl>(0, 0, headerWidth, 0, makeLabel(item, *effect), 2)),
      editor(addChild<Control::EditControl>(headerWidth + marginWidth, 0))
{
    editor.backgroundBrush = &brushes->grouping;
    editor.filter = kLineCharacters;
    if (this->item != nullptr) {
        editor.setText(this->item->value);
    }
    // Set after the initial setText(), so filling the field can't count as an edit.
    editor.changeCallback = [this](Control::EditControl&) { onEdit(); };
}

void EffectItemStringControl::updateValue()
{
    if (item == nullptr || editor.getText() == item->value) {
        return;
    }
    editor.setText(item->value);
    // A shorter text can leave positions past its end: a caret at 10 becomes 4 when the new text
    // has 4 characters.
    const auto clamped = [this](std::int32_t position) { return std::clamp(position, 0, editor.length); };
    editor.caret = clamped(editor.caret);
    editor.anchor = clamped(editor.anchor);
    editor.selectBegin = clamped(editor.selectBegin);
    editor.selectEnd = clamped(editor.selectEnd);
    editor.updateScroll();
}

void EffectItemStringControl::onEdit()
{
    if (item == nullptr || editor.getText() == item->value) {
        return;
    }
    const std::wstring text = editor.getText();
    OwnItemEdit().run(*this, [this, &text](Edit::UpdateSection&, Edit::Object*) { item->value = text; });
}

}  // namespace Component
