#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/EventService.h"
#include "panel/tool/EffectColorModel.h"
#include "panel/tool/EffectItemTarget.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Effect {
class EffectItemColor;
}
namespace Window {
class BaseMenu;
}

namespace Component {

class EffectColorCircleControl;
class EffectColorInputHSVControl;
class EffectColorInputRGBControl;
class EffectColorPaletteControl;
class EffectColorPreviewControl;
class WindowTitleControl;

// The dockable panel "色設定": one colour item of one object's effect, edited through a swatch
// pair, a hue ring with its saturation/value square, RGB and HSV sliders and a palette grid.
// Without a bound item it is a colour picker whose colour lives only in the panel.
class EffectColorSettingComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
public:
    EffectColorSettingComponent();
    ~EffectColorSettingComponent() override;
    EffectColorSettingComponent(const EffectColorSettingComponent&) = delete;
    EffectColorSettingComponent& operator=(const EffectColorSettingComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void recreateClient(bool visible) override;
    void createWindowMenu(Window::BaseMenu& menu) override;

    // Binds the item when one of the object's effects holds it; with the selection, the same
    // item of the other selected objects follows every change.
    void setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemColor* item, bool withSelection);
    void refreshColor();
    // Writes the colour into the bound items: one undo step unless a gesture is open.
    void applyColor();
    void setColor(const Media::ColorF& color);
    void updateTitle();
    void showTargetMenu();
    // The focused object's colour items as menu entries; empty when the tooltip was shown.
    bool buildTargetMenu(Window::BaseMenu& menu);
    void bindFocusObject(const std::shared_ptr<Edit::Object>& object);
    // The colour row draws its name active while it is the bound item of the shown panel.
    bool isEditing(const Effect::EffectItem* item) const;

    // A gesture (a drag, typing in a slider, the swatch swap) is one undo step.
    void beginGesture();
    void endGesture();
    // The previous colour becomes current and the current one previous, as one undo step.
    void swapPrevious();
    // The screen pick: a picked colour is applied, a cancelled pick changes nothing.
    void beginPick();
    void endPick(const Window::PickedColor* color);
    // The sliders and every colour control show the panel's colour again.
    void refreshControls();
    // Asks for the base angle of the ring.
    void askBaseAngle();

    EffectColorState state;
    EffectColorTarget target;
    std::int32_t baseAngle = 60;
    System::Config::Int baseAngleParameter{section, "ColorCircleAngle", baseAngle, 60};
    std::wstring selectPalette;
    System::Config::String selectPaletteParameter{section, "SelectPalette", selectPalette, L""};
    const std::int32_t marginWidth;
    const std::int32_t itemHeight;

    Window::WindowControlList controls;
    std::unique_ptr<WindowTitleControl> title;
    std::unique_ptr<EffectColorPreviewControl> preview;
    std::unique_ptr<EffectColorInputRGBControl> rgbInput;
    std::unique_ptr<EffectColorCircleControl> circle;
    std::unique_ptr<EffectColorInputHSVControl> hsvInput;
    std::unique_ptr<EffectColorPaletteControl> palette;

private:
    void repaintControls();
    void repaintPropertyPanel();
};

}  // namespace Component
