#pragma once

#include "media/RenderTarget.h"
#include "media/resource/StyleBrushSet.h"
#include "media/resource/StyleImageSet.h"

#include <cstdint>
#include <memory>

namespace Platform::Draw {
class WindowTarget;
}

namespace Platform::Ui {
class Window;
}

namespace Media {

// The target of a top-level window: owns the window's drawing surface and the style brushes
// and pictures that everything drawn in the window shares. Members are declared so that the
// surface goes first, then the pictures, then the brushes.
class RenderTargetWindow : public RenderTarget {
public:
    RenderTargetWindow();
    ~RenderTargetWindow() override;

    // Makes the surface over the window (a window of its own when null), replacing an earlier
    // one, and takes its pixel size as area. Raises when the drawing layer refuses.
    void createRenderTarget(Platform::Ui::Window* window);
    // New client size in window pixels; the area follows.
    void resize(std::int32_t width, std::int32_t height);
    Platform::Draw::WindowTarget* getWindowTarget() { return hwndTarget.get(); }

    Resource::StyleBrushSet brushes;
    Resource::StyleImageSet images;
    std::unique_ptr<Platform::Draw::WindowTarget> hwndTarget;
    // The window the surface lies on; null before createRenderTarget and for a window of its own.
    Platform::Ui::Window* hostWindow = nullptr;
};

}  // namespace Media
