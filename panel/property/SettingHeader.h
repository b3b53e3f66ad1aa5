#pragma once

#include <cstdint>
#include <memory>

#include "window/WindowControlRenderTarget.h"

namespace Control {
class IconButtonControl;
class LayoutControl;
class SettingHeaderGaugeControl;
}  // namespace Control

namespace Component {

class SettingComponent;

// The header of the property panel: the object's time gauge on the left (its area kept here,
// the gauge itself comes as a control of its own) and the buttons "プリセットを適用" and
// "フィルタ効果を追加" for the target object.
class SettingHeader : public Window::WindowControlRenderTarget {
public:
    SettingHeader(SettingComponent& panel, Window::WindowControlList* list, std::int32_t width, std::int32_t height);
    ~SettingHeader() override;

    // Takes the panel's target: the gauge's object and the buttons' state.
    void refresh();
    // The cursor frame the gauge shows.
    void setCursorFrame(std::int32_t frame);
    // The wheel steps the cursor frame inside the target object.
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void showPresetMenu();
    void showAddFilterMenu();
    // The frame the wheel moves the cursor to from the frame, inside [start, end].
    static std::int32_t wheelFrame(std::int32_t cursor, std::int32_t delta, std::int32_t start, std::int32_t end);

    SettingComponent& panel;
    // Where the time gauge lies: left of the button box, the header's full height.
    std::unique_ptr<Control::LayoutControl> gaugeArea;
    std::unique_ptr<Control::SettingHeaderGaugeControl> gauge;
    std::unique_ptr<Control::LayoutControl> buttonBox;
    std::unique_ptr<Control::IconButtonControl> presetButton;
    std::unique_ptr<Control::IconButtonControl> addFilterButton;
    std::int32_t cursorFrame = 0;
};

}  // namespace Component
