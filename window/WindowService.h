#pragma once

#include "media/RenderTarget.h"
#include "media/resource/StyleBrush.h"

#include <memory>

namespace Platform::Ui {
class Window;
}

namespace Window {

class WindowFooter;

// Owns the main window and runs the interface thread's message loop.
// Stand-in beyond that: panels, docking, menus and layouts are not built yet.
class WindowService {
public:
    WindowService();
    ~WindowService();
    WindowService(const WindowService&) = delete;
    WindowService& operator=(const WindowService&) = delete;

    // Runs the loop until the main window is closed; a handler's exception leaves here.
    void processMessage();
    // Stand-in: there are no panels to lay out yet.
    void updateLayout();

    WindowFooter& getFooter() { return *footer_; }

    // Stand-in of the window framework's drawing: the main window's render target and the style brushes.
    Media::RenderTargetWindow renderTarget;
    Resource::StyleBrushList styleBrushes;
    // Null once the main window is gone.
    Platform::Ui::Window* getMainWindow() { return mainWindow_.get(); }

private:
    std::unique_ptr<Platform::Ui::Window> mainWindow_;
    std::unique_ptr<WindowFooter> footer_;
};

}  // namespace Window
