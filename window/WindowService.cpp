#include "window/WindowService.h"

#include <algorithm>
#include <shared_mutex>

#include "core/ApplicationState.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/draw/WindowTarget.h"
#include "window/MouseCursor.h"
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

namespace {

// The input lock, for every window of the class.
bool inputEnabled = true;
WindowService::MessageFilter inputFilter;

constexpr const wchar_t* kProductTitle = L"Quelmo Vantor2";

int separatorSize()
{
    return Setting::Metric::windowSeparatorSize > 0 ? Setting::Metric::windowSeparatorSize : 5;
}

int footerHeight()
{
    return Setting::Metric::footerHeight > 0 ? Setting::Metric::footerHeight : 24;
}

bool isLockedInput(Platform::Ui::MessageType type)
{
    using Platform::Ui::MessageType;
    return type == MessageType::Close || type == MessageType::Command || type == MessageType::ContextMenu ||
           type == MessageType::ImeComposition || Platform::Ui::isKeyboardMessage(type) ||
           Platform::Ui::isMouseMessage(type) || Platform::Ui::isDropMessage(type);
}

}  // namespace

WindowService::WindowService() : WindowMouse(nullptr, &clientRect_, 0), title_(kProductTitle)
{
    placementStorage_ = std::make_unique<System::Config::SectionStorage>(placementSection,
                                                                          Setting::getUserSettingStore());
    registerClass();
    createWindowManager();
}

WindowService::~WindowService()
{
    commands_.reset();
    if (mainWindow_) {
        // No message may reach a procedure that is going away.
        mainWindow_->setHook(nullptr);
        if (mouseCursor != nullptr && mouseCursor->getMainWindow() == mainWindow_.get()) {
            mouseCursor->setMainWindow(nullptr);
        }
    }
    footer_.reset();
    if (System::applicationExceptionOccurred || System::applicationRestartRequested) {
        // The process is going down anyway; its window goes with it.
        (void)mainWindow_.release();
    } else {
        // The surface lies on the window; it goes first.
        target = nullptr;
        hwndTarget.reset();
        mainWindow_.reset();
    }
    placementStorage_.reset();
    Platform::Ui::setClassProcedure(nullptr);
    inputEnabled = true;
    inputFilter = nullptr;
}

void WindowService::registerClass()
{
    Platform::Ui::setClassProcedure(&WindowService::classProc);
}

Platform::Ui::Window::Geometry WindowService::fitToScreen(const Platform::Ui::Window::Geometry& window,
                                                          const Platform::Ui::ScreenRect& screen)
{
    if (screen.width <= 0 || screen.height <= 0) {
        return window;
    }
    const int right = screen.x + screen.width;
    const int bottom = screen.y + screen.height;
    if (window.x < right && window.x + window.width > screen.x && window.y < bottom &&
        window.y + window.height > screen.y) {
        return window;
    }
    Platform::Ui::Window::Geometry fitted = window;
    fitted.x = std::max(window.x, screen.x);
    if (fitted.x + fitted.width > right) {
        fitted.x = right - fitted.width;
    }
    fitted.y = std::max(window.y, screen.y);
    if (fitted.y + fitted.height > bottom) {
        fitted.y = bottom - fitted.height;
    }
    return fitted;
}

void WindowService::createWindowManager()
{
    mainWindow_ = std::make_unique<Platform::Ui::Window>();
    Platform::Ui::Window& main = *mainWindow_;
    main.setTitle(title_);
    // Boxes share the caption; the role tells outside tools which window is the main one.
    main.setRole("main");
    main.setHook(this);
    main.setMinimumSize(256, 256);
    const Platform::Ui::Window::Geometry saved{windowX, windowY, std::max(windowWidth, 1), std::max(windowHeight, 1)};
    main.setGeometry(fitToScreen(saved, Platform::Ui::virtualScreen(Platform::Ui::screenRects())));
    // Without an owner's handler, closing the main window ends the loop.
    main.setCloseHandler([] { Platform::Ui::quitEventLoop(); });
    window = &main;
    if (mouseCursor != nullptr) {
        mouseCursor->setMainWindow(&main);
        mouseCursor->setDefaultCursor(CursorShape::Arrow);
        mouseCursor->setCursor(CursorShape::Arrow);
        mouseCursor->updateWindowCursor();
    }
    main.setInputMethodEnabled(false);
    createRenderTarget(&main);
    footer_ = std::make_unique<WindowFooter>(main);
    footer_->repaint = [this] { paintFooter(); };
    commands_ = std::make_unique<Commands>();
    setWindowMenu(main);
    if (windowZoom != 0) {
        main.showMaximized();
    } else {
        main.show();
    }
    onSize(main.clientWidth(), main.clientHeight());
}

void WindowService::setTitle(const std::wstring& title)
{
    const std::wstring shown = title.empty() ? std::wstring(kProductTitle) : title;
    if (shown == title_) {
        return;
    }
    title_ = shown;
    if (mainWindow_) {
        mainWindow_->setTitle(title_);
    }
}

void WindowService::setInputEnabled(bool enabled, MessageFilter filter)
{
    if (enabled == inputEnabled) {
        return;
    }
    inputEnabled = enabled;
    inputFilter = std::move(filter);
    enableTopMenus(enabled);
}

bool WindowService::isInputEnabled()
{
    return inputEnabled;
}

bool WindowService::classProc(Platform::Ui::Window& window, const Platform::Ui::Message& message)
{
    Platform::Ui::WindowHook* hook = window.hook();
    if (hook == nullptr) {
        return window.defaultProc(message);
    }
    if (!inputEnabled) {
        if (inputFilter && inputFilter(window, message)) {
            return true;
        }
        if (isLockedInput(message.type)) {
            return true;
        }
    }
    if (auto* cursor = System::Singleton<MouseCursor>::getInstance()) {
        if (cursor->procMessage(window, message)) {
            return true;
        }
    }
    return hook->windowProc(window, message);
}

bool WindowService::windowProc(Platform::Ui::Window& window, const Platform::Ui::Message& message)
{
    using Platform::Ui::MessageType;
    switch (message.type) {
    case MessageType::Size:
        if (!message.flag) {
            onSize(message.width, message.height);
        }
        return true;
    case MessageType::Paint:
        paint();
        return true;
    case MessageType::WindowPosChanged:
        if (!message.flag) {
            if (message.maximized) {
                windowZoom = 1;
            } else {
                windowZoom = 0;
                if (message.moved) {
                    windowX = message.x;
                    windowY = message.y;
                }
                if (message.sized) {
                    windowWidth = message.width;
                    windowHeight = message.height;
                }
            }
        }
        return window.defaultProc(message);
    case MessageType::Command:
        runCommand(message.key);
        return true;
    case MessageType::InitMenuPopup:
        refreshMenus();
        return true;
    default:
        return window.defaultProc(message);
    }
}

void WindowService::onSize(std::int32_t width, std::int32_t height)
{
    if (width != areaWidth || height != areaHeight) {
        areaWidth = width;
        areaHeight = height;
    }
    clientRect_ = WindowRect{0, 0, width, height};
    layoutWidth = width + separatorSize() - 2;
    layoutHeight = height + separatorSize() - footerHeight();
    paint();
}

void WindowService::paint()
{
    if (target == nullptr || areaWidth <= 0 || areaHeight <= 0) {
        return;
    }
    const DrawScope draw(*this);
    const int s = separatorSize();
    // No panel is docked yet, so the whole layout area is the empty area.
    const std::int32_t right = layoutWidth - s + 1;
    const std::int32_t bottom = layoutHeight - s;
    fillRectangle(1.0f, 0.0f, static_cast<float>(right), static_cast<float>(bottom),
                  brushes.background.createResource());
    drawRectangle(0, -1, right + 1, bottom + 1, brushes.windowBorder.createResource(), 1, nullptr);
    if (footer_) {
        footer_->paint(*this, 0, layoutHeight - s, layoutWidth - s + 2, layoutHeight - s + footerHeight());
    }
}

void WindowService::paintFooter()
{
    if (target == nullptr || !footer_ || areaWidth <= 0 || areaHeight <= 0) {
        return;
    }
    const DrawScope draw(*this);
    const int s = separatorSize();
    footer_->paint(*this, 0, layoutHeight - s, layoutWidth - s + 2, layoutHeight - s + footerHeight());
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
