#pragma once

#include "effect/item/EffectItemSelectButton.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class TextButtonControl;
}
namespace Window {
class BaseMenu;
}

namespace Component {

// A choice shown as a text button over the item's part of the line; a click offers the
// list as a menu.
class EffectItemSelectButtonControl : public EffectItemControl<Effect::EffectItemSelectButton> {
public:
    EffectItemSelectButtonControl(EffectSetting* block, Window::WindowControlList& rows,
                                  const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                                  std::int32_t height);

    void select(std::int32_t value);
    void updateValue() override;
    // One entry per list value, the current one checked.
    void buildMenu(Window::BaseMenu& menu);

    Control::TextButtonControl* button;
};

}  // namespace Component
