#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "media/resource/ResourceService.h"
#include "platform/draw/Bitmap.h"
#include "window/widget/ButtonControl.h"

namespace Control {

// A text button with a small picture at its right end that is a button of its own.
class TextIconButtonControl : public ButtonControl, public Resource::FontResource {
public:
    // The square of the picture: a target of its own, shown only while there is a picture.
    class IconControl : public Window::WindowMouse {
    public:
        explicit IconControl(TextIconButtonControl& button);
        void onLButtonDown(std::int32_t x, std::int32_t y) override;
        void onMouseEnter() override;
        void onMouseLeave() override;
        void onCaptureEnd() override;
        void onMouseHover() override;

        TextIconButtonControl& button;
        Window::WindowRect area;
        // The owner's click and tooltip of the picture.
        std::function<void(IconControl&)> clickCallback;
        std::function<void(IconControl&)> hoverCallback;
    };

    TextIconButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height);
    TextIconButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height);
    // Inside a layout box.
    TextIconButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height);

    void procPaint() override;
    void procMove() override;

    std::wstring text;
    // Drawn in the selected body while what the button opens works on its owner.
    bool active = false;
    // A picture of the host window's set, not owned; null: no picture part.
    const Platform::Draw::Bitmap* iconBitmap = nullptr;
    IconControl iconControl;
};

}  // namespace Control
