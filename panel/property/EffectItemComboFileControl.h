#pragma once

#include "effect/item/EffectItemComboFile.h"
#include "panel/property/EffectItemControl.h"
#include "panel/property/EffectItemSelectBase.h"

namespace Control {
class TextButtonControl;
}

namespace Component {

// Row of an entry of a name list or a file: the name button picks a file, the value button
// the list entry. A file sets the index to -1; a list entry clears the file.
class EffectItemComboFileControl : public EffectItemControl<Effect::EffectItemComboFile>,
                                   public EffectItemSelectBase {
public:
    EffectItemComboFileControl(EffectSetting* block, Window::WindowControlList& rows,
                               const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                               std::int32_t height);

    void select(std::int32_t value) override;
    // On the target object only; an empty path changes nothing but still records.
    void updateFile(const std::wstring& path) override;
    void updateValue() override;
    // The file picker on the item's path and filter; a cancel changes nothing.
    void chooseFile();

    Control::TextButtonControl* nameButton;

protected:
    const System::SelectList& getSelectList() const override;
    std::int32_t getSelectValue() const override;
};

}  // namespace Component
