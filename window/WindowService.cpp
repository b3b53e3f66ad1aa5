#include "window/WindowService.h"

#include "core/ApplicationState.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "core/Timer.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/CommandChannel.h"
#include "platform/ui/WaitHandles.h"
#include "platform/ui/Window.h"
#include "window/WindowFooter.h"

namespace Window {

// The main window's share of the event service: its command messages and the
// loop's timers.
class WindowService::Commands final : public Event::EventCommandChannel {
public:
    explicit Commands(WindowService& windows)
        : channel_(
              [](int type, std::intptr_t value) {
                  if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
                      events->processEventCommandMessage(type, value);
                  } else {
                      Event::discardEventCommand(type, value);
                  }
              },
              &Event::discardEventCommand)
    {
        Event::setEventCommandChannel(this);
        // The watches belong to the toolkit's loop, not to this window, so the
        // hook stays: a timer cleared after the window service still leaves the loop.
        System::Timer::setLoop({[](Sync::WaitHandle handle, std::function<void()> callback) {
                                    Platform::Ui::addWaitHandle(handle.fd, handle.resetByWait, std::move(callback));
                                },
                                [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); }});
        if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
            events->setCommandHandler(Event::EventCommandType::UpdateLayout,
                                      [&windows](std::intptr_t) { windows.updateLayout(); });
        }
    }

    ~Commands() override
    {
        if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
            events->setCommandHandler(Event::EventCommandType::UpdateLayout, nullptr);
        }
        channel_.close();
        Event::setEventCommandChannel(nullptr);
    }

    bool post(int type, std::intptr_t value) override { return channel_.post(type, value); }
    bool send(int type, std::intptr_t value) override { return channel_.send(type, value); }
    void close() { channel_.close(); }

private:
    Platform::Ui::CommandChannel channel_;
};

WindowService::WindowService() : mainWindow_(std::make_unique<Platform::Ui::Window>())
{
    mainWindow_->setTitle(L"Quelmo Vantor2");
    // Boxes share the caption; the role tells outside tools which window is the main one.
    mainWindow_->setRole("main");
    mainWindow_->resize(1280, 720);
    // Closing the main window ends the loop.
    mainWindow_->setCloseHandler([] { Platform::Ui::quitEventLoop(); });
    footer_ = std::make_unique<WindowFooter>(*mainWindow_);
    commands_ = std::make_unique<Commands>(*this);
    renderTarget.createRenderTarget(mainWindow_.get());
    styleBrushes = Resource::createStyleBrushList();
    mainWindow_->show();
}

WindowService::~WindowService()
{
    commands_.reset();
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
    // A worker that sends to the interface thread while that thread joins it at
    // shutdown would block both; after the loop no command is taken any more.
    struct CloseAfterLoop {
        Commands& commands;
        ~CloseAfterLoop() { commands.close(); }
    } closeAfterLoop{*commands_};
    Platform::Ui::runEventLoop();
}

void WindowService::updateLayout() {}

void WindowService::addWaitHandle(Sync::WaitHandle handle, std::function<void()> callback)
{
    Platform::Ui::addWaitHandle(handle.fd, handle.resetByWait, std::move(callback));
}

void WindowService::removeWaitHandle(Sync::WaitHandle handle)
{
    Platform::Ui::removeWaitHandle(handle.fd);
}

}  // namespace Window
