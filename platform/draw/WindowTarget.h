#pragma once

#include "platform/draw/Surface.h"

#include <functional>
#include <memory>

namespace Platform::Ui {
class Window;
}

namespace Platform::Draw {

// The drawing surface of a window: a widget that owns a premultiplied image of
// its size × device pixel ratio (one unit is one device pixel) and shows it.
// Ending a draw has the widget show the image; nothing else paints it.
class WindowTarget final : public Surface {
public:
    // Placed over the host window's client area; without a host it is a window of its own.
    explicit WindowTarget(Ui::Window* host = nullptr);
    // The same, refused with kFail where no widget can be made: without the toolkit's
    // application object or off its thread.
    static Os::HResult create(Ui::Window* host, std::unique_ptr<WindowTarget>& target);
    ~WindowTarget() override;

    // Size of the widget in its own (logical) pixels.
    void resize(int width, int height);
    void show();
    // Called with the new size in device pixels whenever the widget's size changes.
    void setResizeHandler(std::function<void(int width, int height)> handler);
    // What the widget shows, as the toolkit grabs it, in device pixels.
    std::unique_ptr<Bitmap> grabWidget() const;

private:
    void prepareImage() override;
    void imageFinished() override;

    struct Canvas;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace Platform::Draw
