/*
 * Runs the top-level window of one detached panel. The constructor makes no window; createWindow
 * does, from the panel's saved geometry, and has to run before getWindow is used. From then on
 * windowProc turns the window's messages into layout and painting of the panel and writes moves
 * and sizes back into it. Menu commands are callbacks stored under ids, and a choice comes back as
 * a SysCommand message carrying the id.
 */
#include "window/WindowFloating.h"

#include <algorithm>

#include "core/Singleton.h"
#include "platform/draw/WindowTarget.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Screen.h"
#include "window/BaseMenu.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"

namespace Window {

namespace {

// The smallest size a window of the class other than the main window may have.
constexpr int kMinimumSize = 128;

}  // namespace

WindowFloating::WindowFloating(WindowClient& owner) : client(owner) {}

WindowFloating::~WindowFloating()
{
    if (window_) {
        // The hook goes first, so that messages sent during the teardown no longer reach
        // windowProc. The drawing target is then dropped before the window it was created for.
        window_->setHook(nullptr);
        if (auto* service = System::Singleton<WindowService>::getInstance()) {
            if (Platform::Ui::Window* main = service->getMainWindow()) {
                main->activate();
            }
        }
        target = nullptr;
        hwndTarget.reset();
        window_.reset();
    }
}

void WindowFloating::createWindow()
{
    window_ = std::make_unique<Platform::Ui::Window>();
    Platform::Ui::Window& window = *window_;
    window.setTitle(translateMenuCaption(client.name));
    window.setRole("floating");
    auto* service = System::Singleton<WindowService>::getInstance();
    if (service != nullptr && service->getMainWindow() != nullptr) {
        Platform::Ui::setOwnedWindowFrame(window, *service->getMainWindow(), client.floatable);
    }
    // Only the size has a lower bound here: a saved 90 x 300 becomes 128 x 300. The position is
    // left to fitToScreen.
    const Platform::Ui::Window::Geometry saved{client.x, client.y, std::max(client.w, kMinimumSize),
                                               std::max(client.h, kMinimumSize)};
    window.setGeometry(WindowService::fitToScreen(saved, Platform::Ui::virtualScreen(Platform::Ui::screenRects())));
    // Positions 0 and 1 put this item and its separator above whatever else the menu holds. The
    // callback captures the panel, not this object, which setFloating may destroy.
    insertSystemMenuItem(L"ウィンドウを統合", [owner = &client] { owner->setFloating(false); }, 0);
    systemMenu_.insertSeparator(1);
    // Set after the geometry, so a message sent while the window is being placed cannot overwrite
    // the panel's saved values through windowProc.
    window.setHook(this);
    createRenderTarget(&window);
}

std::int32_t WindowFloating::insertSystemMenuItem(const std::wstring& caption, std::function<void()> callback,
                                                  std::int32_t position)
{
    // The id follows from the map's size, so entries must not be erased: with 50000 and 50001
    // held, erasing the first would give 50001 again, and emplace would keep the old callback.
    const std::int32_t id = kFirstSystemCommand + static_cast<std::int32_t>(commands.size());
    commands.emplace(id, std::move(callback));
    systemMenu_.insertItem(id, translateMenuCaption(caption), position);
    return id;
}

void WindowFloating::showSystemMenu(std::int32_t x, std::int32_t y)
{
    if (window_) {
        systemMenu_.popupAsCommand(*window_, x, y);
    }
}

void WindowFloating::openSystemMenu(std::int32_t x, std::int32_t y)
{
    if (!window_) {
        return;
    }
    const std::int32_t id = systemMenu_.popup(*window_, x, y);
    if (id == 0) {
        return;
    }
    // The task carries the panel's name instead of a pointer and looks it up again when it runs.
    // If the panel is gone or docked by then, the choice is dropped.
    Platform::Ui::postTask([panel = client.name, id] {
        auto* service = System::Singleton<WindowService>::getInstance();
        WindowClient* owner = service != nullptr ? service->dock.findClient(panel) : nullptr;
        if (owner != nullptr && owner->getFloatingWindow() != nullptr) {
            Platform::Ui::Message command;
            command.type = Platform::Ui::MessageType::SysCommand;
            command.key = id;
            owner->getFloatingWindow()->getWindow().sendMessage(command);
        }
    });
}

bool WindowFloating::windowProc(Platform::Ui::Window& window, const Platform::Ui::Message& message)
{
    using Platform::Ui::MessageType;
    switch (message.type) {
    case MessageType::Size:
        if (!message.flag) {
            if (message.width != areaWidth || message.height != areaHeight) {
                resize(message.width, message.height);
                areaWidth = message.width;
                areaHeight = message.height;
            }
            // The layout is redone even when the size is unchanged; only the resize of the drawing
            // surface is skipped.
            if (!client.isHidden()) {
                client.updateRect(true);
            }
        }
        return true;
    case MessageType::Paint:
        if (!client.isHidden() && target != nullptr) {
            const DrawScope draw(*this);
            client.procPaint();
        }
        return true;
    case MessageType::Close:
        if (auto* service = System::Singleton<WindowService>::getInstance()) {
            service->toggleClientVisible(&client);
        }
        return true;
    case MessageType::WindowPosChanged:
        if (message.maximized) {
            // A maximized window records only its zoom, so x, y, w and h keep the last normal
            // geometry.
            client.zoom = 1;
        } else if (!message.flag) {
            client.zoom = 0;
            if (message.moved) {
                client.x = message.x;
                client.y = message.y;
            }
            if (message.sized) {
                client.w = message.width;
                client.h = message.height;
            }
        }
        return window.defaultProc(message);
    case MessageType::SysCommand:
        if (const auto found = commands.find(message.key); found != commands.end()) {
            // A copy: the command may rebuild the panel, and this window with it.
            const std::function<void()> command = found->second;
            command();
            return true;
        }
        return window.defaultProc(message);
    default:
        return window.defaultProc(message);
    }
}

}  // namespace Window
