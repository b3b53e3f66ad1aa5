#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/EventService.h"
#include "core/SyncWaitHandle.h"
#include "media/RenderTargetWindow.h"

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
    // Once the loop has ended, commands to the main window are no longer taken.
    void processMessage();
    // Stand-in: there are no panels to lay out yet.
    void updateLayout();

    // The loop runs the callback on the interface thread each time the handle is
    // signalled; a handle already registered keeps its first callback.
    void addWaitHandle(Sync::WaitHandle handle, std::function<void()> callback);
    // Removes the handle and destroys its callback; an unknown handle is ignored.
    void removeWaitHandle(Sync::WaitHandle handle);

    WindowFooter& getFooter() { return *footer_; }

    // The main window's command queue, from any thread: the event service's
    // post and send (see Event::postEventCommand). False while no main window
    // takes commands.
    static bool postCommand(Event::EventCommandType type, std::intptr_t value,
                            std::unique_ptr<Event::CommandPayload> payload);
    static bool sendCommand(Event::EventCommandType type, std::intptr_t value, Event::CommandPayload* payload);

    // Stand-in of the window framework's drawing: the main window's render target with its style resources.
    Media::RenderTargetWindow renderTarget;
    // Null once the main window is gone.
    Platform::Ui::Window* getMainWindow() { return mainWindow_.get(); }

private:
    class Commands;

    std::unique_ptr<Platform::Ui::Window> mainWindow_;
    std::unique_ptr<WindowFooter> footer_;
    std::unique_ptr<Commands> commands_;
};

}  // namespace Window
