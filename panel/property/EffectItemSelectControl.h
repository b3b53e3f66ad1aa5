#pragma once

#include "effect/item/EffectItemSelect.h"
#include "panel/property/EffectItemControl.h"
#include "panel/property/EffectItemSelectBase.h"

namespace Control {
class TextControl;
}

namespace Component {

// Row of a choice from a value list: the name, then the value's label on a list button.
class EffectItemSelectControl : public EffectItemControl<Effect::EffectItemSelect>, public EffectItemSelectBase {
public:
    EffectItemSelectControl(EffectSetting* block, Window::WindowControlList& rows,
                            const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                            std::int32_t height);

    void select(std::int32_t value) override;
    void updateValue() override;

    Control::TextControl* label;

protected:
    const System::SelectList& getSelectList() const override;
    std::int32_t getSelectValue() const override;
};

// The label a list row shows for a value; empty for a value the list lacks.
std::wstring selectLabel(const System::SelectList& list, std::int32_t value);

}  // namespace Component
