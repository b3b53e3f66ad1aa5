#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/resource/StyleBrushSet.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {
class BitmapButtonControl;
class CheckBitmapButtonControl;
class CheckButtonControl;
class IconButtonControl;
class LayoutControl;
class TextControl;
}  // namespace Control

namespace Component {

class EffectSetting;

// The fold pictures of block headers and group labels.
const Media::Icon& getFoldIcon(bool folded);
// The preset buttons' picture, of the panel header and of block headers.
const Media::Icon& getPresetIcon();

// The header strip of an effect block: the fold icon, the effect's name and, from the right,
// the buttons and toggles the block places.
class EffectSettingHeader : public Window::WindowControlRenderTarget {
public:
    enum class Fold { None, Folded, Unfolded };

    EffectSettingHeader(EffectSetting& block, Window::WindowControl* strip);
    ~EffectSettingHeader() override;

    void placeEnableCheck(std::function<void(bool)> callback, const std::wstring& toolTip, bool on);
    void placeLockToggle(std::function<void(bool)> callback, bool on);
    void placeGroupToggle(std::function<void(bool)> callback, const std::wstring& toolTip, bool on);
    void placeCameraToggle(std::function<void(bool)> callback, bool on);
    void placeClippingToggle(std::function<void(bool)> callback, bool on);
    void placeSwitchButton(const std::wstring& toolTip, std::function<void()> callback);
    void placePresetButton(std::function<void()> callback);
    void setFold(Fold fold);
    void setName(const std::wstring& text);
    // The enable check and the lock toggle show the effect's flags.
    void setChecks(bool enable, bool lock);
    // "GroupingSelect" for the selected block, else "GroupingHover" while hovered, else "Grouping".
    Resource::StyleBrushSet::Solid* getButtonBackground();

    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    // The buttons' background follows the hover.
    void onMouseEnter() override;
    void onMouseLeave() override;
    void repaint();
    void procPaint() override;
    void procMove() override;

    EffectSetting& block;
    std::int32_t placedCount = 0;
    std::int32_t itemHeight = 0;
    Fold fold = Fold::None;
    std::unique_ptr<Control::LayoutControl> headerRow;
    std::unique_ptr<Control::IconButtonControl> foldIcon;
    std::unique_ptr<Control::TextControl> nameLabel;
    std::unique_ptr<Control::LayoutControl> buttonRow;
    std::unique_ptr<Control::CheckBitmapButtonControl> lockToggle;
    std::unique_ptr<Control::CheckButtonControl> enableCheck;
    std::unique_ptr<Control::CheckBitmapButtonControl> groupToggle;
    std::unique_ptr<Control::CheckBitmapButtonControl> cameraToggle;
    std::unique_ptr<Control::CheckBitmapButtonControl> clippingToggle;
    std::unique_ptr<Control::BitmapButtonControl> switchButton;
    std::unique_ptr<Control::IconButtonControl> presetButton;

private:
    void place(Window::WindowControl& control);
};

}  // namespace Component
