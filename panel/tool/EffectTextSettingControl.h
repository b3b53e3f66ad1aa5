#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panel/tool/EffectItemTarget.h"
#include "panel/tool/EffectTextAssist.h"
#include "window/widget/EditControl.h"

namespace Edit {
class Object;
}
namespace Window {
class BaseMenu;
}

namespace Component {

// The text panel's editor of a text object's text: every change is one undo step, the undo
// keys take back only this item's text edits, and with the assist modifier keys edit tags.
class EffectTextSettingControl : public Control::EditControl {
public:
    EffectTextSettingControl(Window::WindowControl* parent, std::int32_t width);
    ~EffectTextSettingControl() override;

    bool onDragOver(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    bool onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop) override;
    void onDragLeave() override;

    // Binds the object's text item; false when it has none.
    bool bindObject(const std::shared_ptr<Edit::Object>& object);
    // True when an item was bound.
    bool clearTarget();
    void applyText();
    // After an edit: a deleted object or a removed effect clears, else the text is read again.
    void refreshText();
    bool onAssistKey(std::int32_t key);
    // Inserts the file's text at the caret; false (with the footer message) when it cannot be read.
    bool insertFile(const std::wstring& path);
    void commitInsertion();

    EffectTextEditState getState() const;
    void setState(const EffectTextEditState& state);
    // The field of the tag around the caret, selected for a pop-up; false when none serves it.
    bool selectTagField();
    // The selection becomes the inserted value (a pop-up's choice).
    void replaceSelection(const std::wstring& value);
    void buildPresetColorMenu(Window::BaseMenu& menu);
    void buildFontMenu(Window::BaseMenu& menu);
    void buildTextPresetMenu(Window::BaseMenu& menu);
    void buildWordMenu(Window::BaseMenu& menu);
    void insertWord(const EffectTextWordEntry& entry);
    void loadWordList();

    EffectItemTarget target;
    std::vector<EffectTextWordEntry> words;

private:
    // The assist modifier is held: the tag keys; false for any other key.
    bool runAssistKey(std::int32_t key);
    void assistSpace();
    bool isAssistModifierDown() const;
    void showMenu(void (EffectTextSettingControl::*build)(Window::BaseMenu&));
};

}  // namespace Component
