/*
 * Runs the multi-line text row: an editor with its own scroll bar, tied to the item's text. Typing
 * passes through onEdit() into an undoable edit of this item, while updateValue() carries changes
 * made elsewhere into the editor. Undo and redo keys are caught by filterKey() before the editor
 * handles them and go to the item's text history.
 */
#include "panel/property/EffectItemTextControl.h"

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/resource/StyleBrushSet.h"
#include "panel/property/EffectItemOwnEdit.h"
#include "project/undo/UndoService.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/widget/EditControl.h"
#include "window/widget/EditScrollBarControl.h"

namespace Component {

// The scroll bar is constructed with the editor's address, so the editor has to come first, here
// and in the class.
EffectItemTextControl::EffectItemTextControl(EffectSetting* block, Window::WindowControlList& rows,
                                             const std::shared_ptr<Effect::EffectBase>& effect,
                                             Effect::EffectItem& item, std::int32_t height)
    : EffectItemControl(block, rows, effect, item, height),
      editor(addChild<Control::EditControl>(0, -Setting::Metric::scrollBarSize)),
      scrollBar(addChild<Control::EditScrollBarControl>(&editor, -Setting::Metric::scrollBarSize,
                                                        Setting::Metric::scrollBarSize)),
      label(makeLabel(item, *effect))
{
    editor.backgroundBrush = &brushes->grouping;
    scrollBar.barBrush = &brushes->grouping;
    editor.filter = kTextCharacters;
    if (this->item != nullptr) {
        editor.setText(this->item->text);
    }
    editor.hoverCallback = [this] { Window::ToolTips::showAtCursor(label, -1); };
    editor.keyHook = [this](std::int32_t key) { return filterKey(key); };
    editor.changeCallback = [this](Control::EditControl&) { onEdit(); };
}

void EffectItemTextControl::updateValue()
{
    if (item == nullptr) {
        return;
    }
    // Line ends read from a file are kept as the editor keeps them: no reload for those.
    const std::wstring shown = Control::EditControl::toLineFeeds(item->text);
    if (editor.getText() == shown) {
        return;
    }
    editor.setTextKeepingSelection(shown);
}

bool EffectItemTextControl::filterKey(std::int32_t virtualKey)
{
    const std::int32_t code = Window::Shortcut::getDefaultCode(virtualKey);
    if (code != kUndoCode && code != kRedoCode) {
        return false;
    }
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    if (undo != nullptr && item != nullptr) {
        if (code == kUndoCode) {
            undo->undoText(*item);
        } else {
            undo->redoText(*item);
        }
    }
    // The undo changed the item without the editor knowing, so the new text is loaded at once. The
    // key counts as taken even when there is no undo service or item, which keeps it from reaching
    // the editor.
    updateValue();
    editor.procPaint();
    return true;
}

void EffectItemTextControl::onEdit()
{
    // Equal texts mean there is nothing to store, so no empty undo step is made.
    if (item == nullptr || editor.getText() == item->text) {
        return;
    }
    const std::wstring text = editor.getText();
    OwnItemEdit edit;
    edit.textPanel = true;
    edit.notify = true;
    edit.run(*this, [this, &text](Edit::UpdateSection&, Edit::Object*) { item->text = text; });
}

}  // namespace Component
