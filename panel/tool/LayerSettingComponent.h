#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/Config.h"
#include "core/EventService.h"
#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Edit {
struct Layer;
}
namespace Control {
class CheckBitmapButtonControl;
class SliderInputControl;
class TextControl;
class LayoutControl;
}  // namespace Control
namespace Window {
class BaseMenu;
}

namespace Component {

class WindowTitleControl;

// The dockable panel "レイヤー設定": offset, volume, balance and lock of one layer of the
// current scene, each change an edit with undo.
class LayerSettingComponent : public Window::WindowClientRenderTarget, public Event::EventInstance {
public:
    // The rows: X, Y, volume, balance.
    enum Row : std::size_t { RowX, RowY, RowVolume, RowPan };

    LayerSettingComponent();
    ~LayerSettingComponent() override;
    LayerSettingComponent(const LayerSettingComponent&) = delete;
    LayerSettingComponent& operator=(const LayerSettingComponent&) = delete;

    void procPaint() override;
    void procMove() override;
    void recreateClient(bool visible) override;
    void setVisible(bool visible) override;
    void createWindowMenu(Window::BaseMenu& menu) override;

    // Forced, or when the target left the scene: the target becomes the selected layer
    // (clamped to the scene's layers; the fallback entry without any). Nothing while hidden.
    void updateTarget(bool force);
    // A slider gesture: one undo step from its begin to its end.
    void beginSlide();
    void slide(Row row, double value);
    void endSlide();
    // Inverts the target's lock in one undo step.
    void toggleLock();
    // A layer of the scene's table is the target.
    bool isEditable() const;

    std::shared_ptr<Edit::Layer> target;
    std::int32_t clickLayerChangeTarget = 0;
    System::Config::Int clickLayerChangeTargetParameter{section, "ClickLayerChangeTarget", clickLayerChangeTarget, 0};
    const std::int32_t marginWidth;
    const std::int32_t itemHeight;

    Window::WindowControlList controls;
    std::unique_ptr<WindowTitleControl> title;
    std::unique_ptr<Control::LayoutControl> container;
    std::array<std::unique_ptr<Control::TextControl>, 4> labels;
    std::array<std::unique_ptr<Control::SliderInputControl>, 4> sliders;
    Control::CheckBitmapButtonControl* lockButton = nullptr;

private:
    // Where a slider gesture's undo group is open.
    bool sliding_ = false;
};

}  // namespace Component
