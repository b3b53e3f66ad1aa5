/*
 * Creates and owns a window's drawing surface and keeps the inherited area equal to its pixel
 * size.
 */
#include "media/RenderTargetWindow.h"

#include "core/Exception.h"
#include "platform/draw/WindowTarget.h"

namespace Media {

RenderTargetWindow::RenderTargetWindow() = default;

RenderTargetWindow::~RenderTargetWindow()
{
    target = nullptr;
}

void RenderTargetWindow::createRenderTarget(Platform::Ui::Window* window)
{
    // The borrowed pointer is cleared before its owner is reset, so a failed creation leaves no
    // surface rather than a dangling pointer.
    target = nullptr;
    hwndTarget.reset();
    hostWindow = nullptr;
    std::unique_ptr<Platform::Draw::WindowTarget> made;
    System::checkHResult(Platform::Draw::WindowTarget::create(window, made), "draw::WindowTarget::create",
                         "Media::RenderTargetWindow::createRenderTarget");
    hwndTarget = std::move(made);
    hostWindow = window;
    // Targets placed earlier still hold the old pointer and need placeOn again.
    target = hwndTarget.get();
    areaWidth = hwndTarget->getPixelWidth();
    areaHeight = hwndTarget->getPixelHeight();
    // The surface follows the window's client size; so does the area.
    hwndTarget->setResizeHandler([this](int width, int height) {
        areaWidth = width;
        areaHeight = height;
    });
}

void RenderTargetWindow::resize(std::int32_t width, std::int32_t height)
{
    if (!hwndTarget) {
        return;
    }
    hwndTarget->resize(width, height);
    // The area takes the size the surface reports, not the one asked for.
    areaWidth = hwndTarget->getPixelWidth();
    areaHeight = hwndTarget->getPixelHeight();
}

}  // namespace Media
