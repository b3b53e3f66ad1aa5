#pragma once

#include <optional>

#include "core/RGB8.h"
#include "effect/item/EffectItemColor.h"
#include "panel/property/EffectItemControl.h"

namespace Control {
class BitmapButtonControl;
class ButtonInputControl;
class RectControl;
class TextControl;
class TextIconButtonControl;
}  // namespace Control
namespace Window {
class BaseMenu;
}

namespace Component {

// Colour row: the hexadecimal value (typed), a screen pick button, a swatch and the decimal
// components. The name offers the preset colours; its icon binds the colour panel.
class EffectItemColorControl : public EffectItemControl<Effect::EffectItemColor> {
public:
    EffectItemColorControl(EffectSetting* block, Window::WindowControlList& rows,
                           const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                           std::int32_t height);

    void updateValue() override;
    // The name is drawn active while the shown colour panel edits this item.
    void procPaint() override;
    // The end of a screen pick: a colour applies as a pick, none only ends picking.
    void onPickColor(const Window::PickedColor* color) override;

    // Starts a screen pick; an optional colour that holds a colour is cleared first.
    void beginPick();
    // A picked or preset colour on this and the matching items, one undo step.
    void applyPicked(const Media::RGB8& color);
    // The preset colours; choosing one applies it as a pick.
    void buildPresetMenu(Window::BaseMenu& menu);
    // The field's committed text inside a typing gesture: six digits store the colour, an
    // empty text makes an optional colour unspecified, anything else writes nothing.
    void applyTyped(const std::wstring& text);
    // The swatch's outline grey for the item's colour.
    float outlineGrey() const;

    bool picking = false;
    Control::TextIconButtonControl* nameButton;
    Control::ButtonInputControl* hexField;
    Control::BitmapButtonControl* pickButton;
    Control::RectControl* swatch;
    Control::TextControl* valuesText;

private:
    void paintSwatch(Control::RectControl& area);
    bool isOptional() const;
};

}  // namespace Component
