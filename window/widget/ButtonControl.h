#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "media/resource/StyleBrushSet.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {

// A clickable widget: the click comes on the button-down, the pointer resting on it shows
// its tooltip, and it paints in the host window's style brushes by its state.
class ButtonControl : public Window::WindowControlRenderTarget {
public:
    using Brush = Resource::StyleBrushSet::Solid;

    ButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);
    ButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);
    ButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);
    ~ButtonControl() override;

    // The click fires here; the release only ends the press (onCaptureEnd).
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onCaptureEnd() override;
    void onMouseHover() override;

    // The body colour of a button-like target in its state: disabled, pressed, hovered or normal.
    static Brush& getBodyBrush(const Window::WindowMouse& state, Resource::StyleBrushSet& brushes);
    Brush& getBodyBrush();

    std::function<void(ButtonControl&)> clickCallback;
    // Empty: no tooltip.
    std::wstring toolTipText;

protected:
    // Shows the press as held until the capture ends, and keeps its release from the window.
    void holdPress();
    // True when some of the button shows and there is a surface to draw on.
    bool canPaint() const;
    // The draw of one paint, clipped to the visible part, with the origin at the full
    // rectangle's corner, so a partly hidden button is drawn in place and cut by its parent.
    class PaintScope {
    public:
        explicit PaintScope(ButtonControl& button);

    private:
        Media::RenderTarget::ClipScope clip_;
    };
    // Fills (0, 0, width, height) of the full rectangle.
    void fillBody(Brush& brush);
    // The outline of a framed button: "Border", two pixels.
    void drawFrame();
};

}  // namespace Control
