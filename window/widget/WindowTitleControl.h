#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/RenderTarget.h"
#include "media/resource/ResourceService.h"
#include "platform/draw/Bitmap.h"
#include "window/WindowControl.h"
#include "window/WindowControlRenderTarget.h"
#include "window/widget/BitmapButtonControl.h"
#include "window/widget/CheckBitmapButtonControl.h"
#include "window/widget/IconButtonControl.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/TextControl.h"

namespace Window {
class WindowClient;
}

namespace Component {

// The title strip of a panel that draws its own title bar: the panel's icon as a button, the
// title, the panel's buttons at the right. In a floating window without caption it is the
// caption: dragging it moves the window, its icon opens the window's menu.
class WindowTitleControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    WindowTitleControl(Window::WindowControlList* list, Window::WindowClient& panel, std::int32_t height,
                       std::wstring title, const Platform::Draw::Bitmap* iconBitmap, bool keepWhenFloating);
    ~WindowTitleControl() override;

    // The default title, greyed; also the floating window's caption.
    void updateTitle();
    // Another text in place of the title, in the normal text colour; also the floating caption.
    void setTitle(const std::wstring& text);
    // Buttons of the row at the right edge; the first added is the leftmost.
    Control::BitmapButtonControl* addBitmapButton(const Platform::Draw::Bitmap* bitmap);
    Control::IconButtonControl* addIconButton(const Media::Icon* icon);
    // A two-state button showing one picture while on, the other while off.
    Control::CheckBitmapButtonControl* addCheckBitmapButton(const Platform::Draw::Bitmap* onBitmap,
                                                            const Platform::Draw::Bitmap* offBitmap);
    // A button that hides the panel.
    void addCloseButton(Window::WindowClient& panel);

    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onPickColor(const Window::PickedColor* color) override;
    void procPaint() override;
    void procMove() override;

    Window::WindowClient& panel;
    std::wstring title;
    const Platform::Draw::Bitmap* iconBitmap;
    std::function<void(WindowTitleControl&)> clickAction;
    // Null when the pick was cancelled.
    std::function<void(const Window::PickedColor*)> pickColorAction;
    Window::WindowControlList children;
    Control::BitmapButtonControl iconButton;
    Control::TextControl titleText;
    Control::LayoutControl buttonRow;
    std::vector<std::unique_ptr<Control::BitmapButtonControl>> bitmapButtons;
    std::vector<std::unique_ptr<Control::IconButtonControl>> iconButtons;
    std::vector<std::unique_ptr<Control::CheckButtonControl>> checkButtons;
    std::int32_t buttonCount = 0;

private:
    void showTitle(const std::wstring& text, Control::TextControl::Brush& brush);
    // Makes room for one more button and says where it goes.
    std::int32_t nextSlot();
    void openIconMenu();
};

}  // namespace Component
