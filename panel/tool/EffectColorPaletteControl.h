#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/resource/ResourceService.h"
#include "window/WindowControlRenderTarget.h"

namespace Effect {
class Palette;
}
namespace Window {
class BaseMenu;
}

namespace Component {

class EffectColorSettingComponent;

// The 64 colours of one palette as an 8 x 8 grid: a click applies a cell, the context menu
// stores, copies and pastes colours and names cells as preset colours.
class EffectColorPaletteControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    EffectColorPaletteControl(Window::WindowControlList* list, EffectColorSettingComponent& panel);

    void procPaint() override;
    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseLeave() override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void onMouseHover() override;

    // The named palette, else the manager's first; its full name becomes the panel's choice.
    void setPalette(const std::wstring& name);
    void selectPalette();
    void createPalette();
    void renamePalette();
    void setPresetName(std::int32_t index);
    // The palette name dialog: false on Cancel, else the entered name and label.
    bool showPaletteNameDialog(const std::wstring& title, std::wstring& name, std::wstring& label);
    void buildPaletteMenu(Window::BaseMenu& menu);
    void buildCellMenu(Window::BaseMenu& menu, std::int32_t index);
    // The cell under a point of the control, clamped into the grid.
    std::int32_t cellAt(std::int32_t x, std::int32_t y) const;
    std::wstring cellToolTip(std::int32_t index) const;

    EffectColorSettingComponent& panel;
    std::shared_ptr<Effect::Palette> palette;
    std::int32_t hover = -1;
    bool menuOpen = false;
};

}  // namespace Component
