#pragma once

#include "panel/property/EffectItemBaseControl.h"

namespace Control {
class IconButtonControl;
class TextControl;
}  // namespace Control

namespace Component {

// Separator row with the item's whole name as caption; it holds no value.
class EffectItemSeparatorControl : public EffectItemBaseControl {
public:
    EffectItemSeparatorControl(EffectSetting* block, Window::WindowControlList& rows,
                               const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                               std::int32_t height);

    // The name whole, translated in the effect's section.
    static std::wstring makeCaption(const Effect::EffectItem& item, const Effect::EffectBase& effect);

    Effect::EffectItem& separator;
    // A picture only: clicking it does nothing.
    Control::IconButtonControl& icon;
    Control::TextControl& caption;
};

}  // namespace Component
