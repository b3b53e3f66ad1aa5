#include "window/WindowService.h"

#include <shared_mutex>

#include "core/ApplicationState.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/CommandChannel.h"
#include "platform/ui/WaitHandles.h"
#include "platform/ui/Window.h"
#include "window/WindowFooter.h"

namespace Window {

// The main window's share of the event service: its command messages.
class WindowService::Commands final {
public:
    Commands()
        : channel_(
              [](int type, std::intptr_t value, void* payload) {
                  if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
                      // Every payload entered the queue as a command payload.
                      events->processEventCommandMessage(type, value, static_cast<Event::CommandPayload*>(payload));
                  }
              },
              nullptr)
    {
        std::unique_lock lock(currentMutex);
        current = this;
    }

    ~Commands()
    {
        channel_.close();
        std::unique_lock lock(currentMutex);
        current = nullptr;
    }
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    bool post(int type, std::intptr_t value, std::unique_ptr<Event::CommandPayload> payload)
    {
        return channel_.post(type, value, std::shared_ptr<Event::CommandPayload>(std::move(payload)));
    }
    bool send(int type, std::intptr_t value, Event::CommandPayload* payload)
    {
        return channel_.send(type, value, payload);
    }
    void close() { channel_.close(); }

    // The main window's queue while it exists; workers reach it from any thread.
    static std::shared_mutex currentMutex;
    static Commands* current;

private:
    Platform::Ui::CommandChannel channel_;
};

std::shared_mutex WindowService::Commands::currentMutex;
WindowService::Commands* WindowService::Commands::current = nullptr;

bool WindowService::postCommand(Event::EventCommandType type, std::intptr_t value,
                                std::unique_ptr<Event::CommandPayload> payload)
{
    std::shared_lock lock(Commands::currentMutex);
    return Commands::current && Commands::current->post(static_cast<int>(type), value, std::move(payload));
}

bool WindowService::sendCommand(Event::EventCommandType type, std::intptr_t value, Event::CommandPayload* payload)
{
    std::shared_lock lock(Commands::currentMutex);
    return Commands::current && Commands::current->send(static_cast<int>(type), value, payload);
}

WindowService::WindowService() : mainWindow_(std::make_unique<Platform::Ui::Window>())
{
    mainWindow_->setTitle(L"Quelmo Vantor2");
    // Boxes share the caption; the role tells outside tools which window is the main one.
    mainWindow_->setRole("main");
    mainWindow_->resize(1280, 720);
    // Closing the main window ends the loop.
    mainWindow_->setCloseHandler([] { Platform::Ui::quitEventLoop(); });
    footer_ = std::make_unique<WindowFooter>(*mainWindow_);
    commands_ = std::make_unique<Commands>();
    renderTarget.createRenderTarget(mainWindow_.get());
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
