#pragma once

#include <cstdint>
#include <string>

#include "effect/item/EffectItemText.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class EditControl;
class EditScrollBarControl;
}  // namespace Control

namespace Component {

// A multi-line editor of the item's text, four rows high, with its label as a tooltip. Every
// change is one undo step of this object only; inside the editor the keys of undo and redo take
// back and redo this item's text edits only.
class EffectItemTextControl : public EffectItemControl<Effect::EffectItemText> {
public:
    // The default codes of the undo and redo commands (Ctrl+Z, Ctrl+Shift+Z).
    static constexpr std::int32_t kUndoCode = 16474;
    static constexpr std::int32_t kRedoCode = 24666;
    // The editors of texts refuse typed or pasted variation selectors.
    static constexpr const wchar_t* kTextCharacters = L"[^\uFE00-\uFE0F]";

    EffectItemTextControl(EffectSetting* block, Window::WindowControlList& rows,
                          const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                          std::int32_t height);

    // Shows the item's text whenever it differs from the editor's, keeping the caret and the
    // selection where they were as far as the text reaches.
    void updateValue() override;
    // Runs before the editor sees a key; true when it took it.
    bool filterKey(std::int32_t virtualKey);

    Control::EditControl& editor;
    Control::EditScrollBarControl& scrollBar;
    std::wstring label;

private:
    void onEdit();
};

}  // namespace Component
