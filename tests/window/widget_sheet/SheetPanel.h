#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "window/WindowClient.h"
#include "window/WindowControl.h"

namespace Control {
class ButtonInputControl;
class CheckButtonControl;
class EditControl;
class LayoutControl;
class ListItemControl;
class RectControl;
class ScrollBarControl;
class SliderInputControl;
class TextButtonControl;
class TextButtonWheelControl;
class TextClearButtonControl;
class TextControl;
class TextIconButtonControl;
class TrackBarControl;
class ZoomGaugeControl;
}  // namespace Control

namespace WidgetSheet {

// The one panel of the sheet, filling the main window: one of each widget, each callback
// written to the log as its name and value on a line of its own.
class SheetPanel final : public Window::WindowClientRenderTarget {
public:
    explicit SheetPanel(const std::string& logPath);
    ~SheetPanel() override;

    void procPaint() override;
    void procMove() override;
    void recreateClient(bool visible) override;

    // Screen points the driver clicks: one line each, the name and the point.
    std::vector<std::string> clickPoints();

private:
    void note(const std::string& name, std::int32_t value);

    std::ofstream log_;
    Window::WindowControlList list_;
    std::unique_ptr<Control::CheckButtonControl> check_;
    std::unique_ptr<Control::LayoutControl> scrollBox_;
    std::unique_ptr<Control::ScrollBarControl> scroll_;
    std::unique_ptr<Control::ZoomGaugeControl> gauge_;
    std::unique_ptr<Control::TrackBarControl> track_;
    std::unique_ptr<Control::TextControl> text_;
    std::unique_ptr<Control::TextButtonControl> textButton_;
    std::unique_ptr<Control::TextButtonWheelControl> wheelButton_;
    std::unique_ptr<Control::TextIconButtonControl> iconButton_;
    std::unique_ptr<Control::TextClearButtonControl> clearField_;
    std::unique_ptr<Control::RectControl> rect_;
    std::unique_ptr<Control::SliderInputControl> slider_;
    std::unique_ptr<Control::TextButtonControl> choice_;
    std::unique_ptr<Control::EditControl> edit_;
    std::unique_ptr<Control::LayoutControl> inputBox_;
    std::unique_ptr<Control::ButtonInputControl> input_;
    // A button whose tooltip shows over the second one.
    std::unique_ptr<Control::TextButtonControl> tipButton_;
    std::unique_ptr<Control::TextButtonControl> underTipButton_;
    // The list of items has a list of its own, over a corner of the panel.
    Window::WindowRect itemsArea_;
    Window::WindowControlList itemsList_;
    std::unique_ptr<Control::ListItemControl> items_;
};

}  // namespace WidgetSheet
