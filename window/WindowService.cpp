#include "window/WindowService.h"

#include "core/ApplicationState.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "window/WindowFooter.h"

namespace Window {

WindowService::WindowService() : mainWindow_(std::make_unique<Platform::Ui::Window>())
{
    mainWindow_->setTitle(L"Quelmo Vantor2");
    // Boxes share the caption; the role tells outside tools which window is the main one.
    mainWindow_->setRole("main");
    mainWindow_->resize(1280, 720);
    // Closing the main window ends the loop.
    mainWindow_->setCloseHandler([] { Platform::Ui::quitEventLoop(); });
    footer_ = std::make_unique<WindowFooter>(*mainWindow_);
    renderTarget.createRenderTarget(mainWindow_.get());
    styleBrushes = Resource::createStyleBrushList();
    mainWindow_->show();
}

WindowService::~WindowService()
{
    footer_.reset();
    if (System::applicationExceptionOccurred || System::applicationRestartRequested) {
        // The process is going down anyway; its window goes with it.
        (void)mainWindow_.release();
    } else {
        mainWindow_.reset();
    }
}

void WindowService::processMessage()
{
    Platform::Ui::runEventLoop();
}

void WindowService::updateLayout() {}

}  // namespace Window
