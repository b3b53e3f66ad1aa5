#pragma once

#include "effect/item/EffectItemFontSelect.h"
#include "panel/property/EffectItemControl.h"
#include "panel/property/EffectItemSelectBase.h"

namespace Control {
class TextButtonControl;
}
namespace Window {
class BaseMenu;
}

namespace Component {

// Font row: the name button offers the font menu, the value button the family list.
class EffectItemFontSelectControl : public EffectItemControl<Effect::EffectItemFontSelect>,
                                    public EffectItemSelectBase {
public:
    EffectItemFontSelectControl(EffectSetting* block, Window::WindowControlList& rows,
                                const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                                std::int32_t height);

    void select(std::int32_t value) override;
    void updateValue() override;
    // The font menu with the current family marked; a family the list lacks takes the default's index.
    void buildFontMenu(Window::BaseMenu& menu);
    // The family of the item's value; empty when the list lacks it.
    std::wstring currentFontName() const;
    void selectFont(const std::wstring& family);

    Control::TextButtonControl* nameButton;

protected:
    const System::SelectList& getSelectList() const override;
    std::int32_t getSelectValue() const override;
};

}  // namespace Component
