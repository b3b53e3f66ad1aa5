/*
 * Runs the main window: it creates it, routes the messages of hooked windows, lays out and paints
 * the docked panels, and loads and saves layouts. classProc takes a message first and passes it
 * through the input lock and the mouse dispatcher before the window's own windowProc. Size changes
 * and user actions end in relayout, which lets the dock compute the places, updates the panels and
 * paints. Other threads reach the window through Commands, whose current instance is guarded by a
 * shared mutex. Creation and destruction follow a fixed order, because the footer, surface and
 * queue depend on the window.
 */
#include "window/WindowService.h"

#include <algorithm>
#include <filesystem>
#include <cstdlib>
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
#include "window/WindowClient.h"
#include "window/WindowFloating.h"
#include "window/WindowFooter.h"
#include "window/WindowGroupTab.h"
#include "window/LayoutFile.h"
#include "window/LayoutHooks.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "platform/os/PosixFile.h"
#include "platform/ui/SystemMenu.h"

namespace Window {

// The main window's share of the event service: its command messages.
class WindowService::Commands final {
public:
    Commands()
        : channel_(
              [](int type, std::intptr_t value, void* payload) {
                  // Without an event service the command is dropped here.
                  if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
                      // Every payload entered the queue as a command payload.
                      events->processEventCommandMessage(type, value, static_cast<Event::CommandPayload*>(payload));
                  }
              },
              nullptr)
    {
        // Published once the channel is built, so a worker that finds current can use it at once.
        std::unique_lock lock(currentMutex);
        current = this;
    }

    ~Commands()
    {
        // Closed before the lock is asked for. A sender holds the shared lock for as long as its
        // send lasts; if this thread first waited for the exclusive lock while that sender waited
        // for this thread, neither would go on.
        channel_.close();
        std::unique_lock lock(currentMutex);
        current = nullptr;
    }
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    bool post(int type, std::intptr_t value, std::unique_ptr<Event::CommandPayload> payload)
    {
        // The payload's ownership goes with the message; it is freed when the last copy of the
        // shared pointer is gone.
        return channel_.post(type, value, std::shared_ptr<Event::CommandPayload>(std::move(payload)));
    }
    bool send(int type, std::intptr_t value, Event::CommandPayload* payload)
    {
        // The payload stays the caller's and is passed on as it is.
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
    // Held during the post, so the destructor of Commands cannot finish meanwhile. Without a queue
    // the result is false and the payload is freed with the parameter.
    std::shared_lock lock(Commands::currentMutex);
    return Commands::current && Commands::current->post(static_cast<int>(type), value, std::move(payload));
}

bool WindowService::sendCommand(Event::EventCommandType type, std::intptr_t value, Event::CommandPayload* payload)
{
    // Held until send returns, so nothing that runs on behalf of the send may create or destroy
    // Commands, which needs the same mutex exclusively.
    std::shared_lock lock(Commands::currentMutex);
    return Commands::current && Commands::current->send(static_cast<int>(type), value, payload);
}

namespace {

// The input lock, for every window of the class.
bool inputEnabled = true;
// Sees messages first while input is locked; it lives and is replaced together with inputEnabled.
WindowService::MessageFilter inputFilter;

constexpr const wchar_t* kProductTitle = L"Quelmo Vantor2";

int footerHeight()
{
    // A height that is not positive counts as unset and gives 24.
    return Setting::Metric::footerHeight > 0 ? Setting::Metric::footerHeight : 24;
}

bool isLockedInput(Platform::Ui::MessageType type)
{
    using Platform::Ui::MessageType;
    // Paint, size and position messages are not in the list, so a locked window still lays itself
    // out and redraws.
    return type == MessageType::Close || type == MessageType::Command || type == MessageType::ContextMenu ||
           type == MessageType::ImeComposition || Platform::Ui::isKeyboardMessage(type) ||
           Platform::Ui::isMouseMessage(type) || Platform::Ui::isDropMessage(type);
}

// A press or a key of the user's: the end of what the footer's notice tells.
bool isUserAction(Platform::Ui::MessageType type)
{
    using Platform::Ui::MessageType;
    return type == MessageType::LButtonDown || type == MessageType::RButtonDown ||
           type == MessageType::MButtonDown || type == MessageType::KeyDown || type == MessageType::SysKeyDown;
}

}  // namespace

// The base receives the address of clientRect_ before that member is initialized, which works
// because the base constructor just stores it. Depth 0 puts this target beneath the ones with a
// greater depth, so separators are reached where no such panel lies.
WindowService::WindowService() : WindowMouse(nullptr, &clientRect_, 0), title_(kProductTitle)
{
    placementStorage_ = std::make_unique<System::Config::SectionStorage>(placementSection,
                                                                          Setting::getUserSettingStore());
    // Set before the window exists, so that its messages can go through classProc from the start.
    registerClass();
    createWindowManager();
    listLayouts();
}

// Takes things down from the outside in: the command queue, the window's hook, the footer, the
// surface, the window. After the first step workers get false from postCommand and sendCommand.
WindowService::~WindowService()
{
    commands_.reset();
    if (mainWindow_) {
        // No message may reach a procedure that is going away.
        mainWindow_->setHook(nullptr);
        // The dispatcher is told when it still points at this window; another window set there
        // since is left alone.
        if (mouseCursor != nullptr && mouseCursor->getMainWindow() == mainWindow_.get()) {
            mouseCursor->setMainWindow(nullptr);
        }
    }
    // The footer was built on a reference to the window and goes before it.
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
    // The lock and its filter are shared by the whole program and outlive this object, so they
    // return to their starting state here.
    inputEnabled = true;
    inputFilter = nullptr;
}

void WindowService::registerClass()
{
    Platform::Ui::setClassProcedure(&WindowService::classProc);
}

// Brings a saved window back when it lies wholly outside the screen area; its size is kept. On a
// screen from 0 to 1920, a window at x 3000 with width 800 moves to 1920 - 800 = 1120. One that
// overlaps the area by a single pixel stays where it is.
Platform::Ui::Window::Geometry WindowService::fitToScreen(const Platform::Ui::Window::Geometry& window,
                                                          const Platform::Ui::ScreenRect& screen)
{
    // With no screen area known there is nothing to fit to, and the saved place is taken as it is.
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

// Builds the window and what lies on it. The hook comes first, then the place, the surface, the
// footer, the command queue and the menu bar, and the window is shown once all of them exist.
void WindowService::createWindowManager()
{
    mainWindow_ = std::make_unique<Platform::Ui::Window>();
    Platform::Ui::Window& main = *mainWindow_;
    main.setTitle(title_);
    // Boxes share the caption; the role tells outside tools which window is the main one.
    main.setRole("main");
    main.setHook(this);
    main.setMinimumSize(256, 256);
    // A saved width or height below 1 is raised to 1 before the place is checked, since an empty
    // window would overlap no screen.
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
    // The footer can redraw its own strip this way, without painting the panels.
    footer_->repaint = [this] { paintFooter(); };
    commands_ = std::make_unique<Commands>();
    setWindowMenu(main);
    if (windowZoom != 0) {
        main.showMaximized();
    } else {
        main.show();
    }
    // Lays out with the client size the window really has, so the first layout does not depend on
    // a Size message having come during creation.
    onSize(main.clientWidth(), main.clientHeight());
}

void WindowService::setTitle(const std::wstring& title)
{
    // An empty title stands for the product title, and the comparison is made after that
    // replacement.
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
    // Calls do not nest: locking an already locked input changes nothing, keeps the first filter
    // and drops the new one, and a single unlock ends the lock.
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

// The order decides who may consume a message: the filter and the lock, then the dispatcher, then
// the window's own procedure. A step that returns true ends the way.
bool WindowService::classProc(Platform::Ui::Window& window, const Platform::Ui::Message& message)
{
    Platform::Ui::WindowHook* hook = window.hook();
    if (hook == nullptr) {
        // This also covers the main window after its destructor step has taken the hook away.
        return window.defaultProc(message);
    }
    if (!inputEnabled) {
        // While input is locked the filter is offered every message, painting included. True
        // consumes it; false leaves it to the lock below.
        if (inputFilter && inputFilter(window, message)) {
            return true;
        }
        if (isLockedInput(message.type)) {
            // Reported as handled, so neither the target nor the default procedure acts on it.
            // This also keeps the window from being closed during the lock.
            return true;
        }
    }
    if (isUserAction(message.type)) {
        // Looked up afresh because the message may belong to another hooked window: a click in a
        // floating panel ends the footer's notice too.
        auto* service = System::Singleton<WindowService>::getInstance();
        if (service != nullptr && service->footer_) {
            service->footer_->clearNotice();
        }
    }
    if (auto* cursor = System::Singleton<MouseCursor>::getInstance()) {
        // A message the dispatcher consumes does not reach the window's own procedure.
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
    // Records the place for the next start. While maximized just the zoom mark is set, so windowX,
    // windowY and the sizes keep the normal place: a window of 800 by 600 that is maximized still
    // has 800 by 600 stored.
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
        // Done before the popup shows, so marks, texts and lists are current when the user sees
        // them.
        refreshMenus();
        return true;
    default:
        return window.defaultProc(message);
    }
}

// Computes the layout area, which includes one separator beyond the right and lower edges. With
// width 1000, height 700, separator 5 and footer 24 it becomes 1003 by 681. Painting takes the
// separator off again: 1003 - 5 + 2 = 1000 is the right edge, and 681 - 5 = 676 is where the
// footer's 24 pixels begin.
void WindowService::onSize(std::int32_t width, std::int32_t height)
{
    if (width != areaWidth || height != areaHeight) {
        areaWidth = width;
        areaHeight = height;
    }
    // Placed through placeRect so that the dispatcher learns of a changed rectangle.
    placeRect(clientRect_, {0, 0, width, height});
    layoutWidth = width + separatorSize() - 2;
    layoutHeight = height + separatorSize() - footerHeight();
    relayout(true);
}

// Paints from back to front: the panels with their tabs, or an empty background when none is
// shown, then the footer, then separators and outlines over the panels' edges.
void WindowService::paint()
{
    if (target == nullptr || areaWidth <= 0 || areaHeight <= 0) {
        return;
    }
    // relayout may already hold a scope around this call, and paintSeparators opens one more, so
    // scopes have to nest.
    const DrawScope draw(*this);
    const int s = separatorSize();
    bool anyShown = false;
    for (WindowClient* client : dock.docked) {
        if (client->isHidden()) {
            continue;
        }
        anyShown = true;
        client->procPaint();
        if (auto* holder = client->getTabHolder()) {
            holder->control().procPaint();
        }
    }
    if (!anyShown) {
        // With the 1003 by 681 area and separator 5 this gives right 999 and bottom 676, where the
        // footer starts. The frame's top line lies at -1, outside the window.
        const std::int32_t right = layoutWidth - s + 1;
        const std::int32_t bottom = layoutHeight - s;
        fillRectangle(1.0f, 0.0f, static_cast<float>(right), static_cast<float>(bottom),
                      brushes.background.createResource());
        drawRectangle(0, -1, right + 1, bottom + 1, brushes.windowBorder.createResource(), 1, nullptr);
    }
    if (footer_) {
        footer_->paint(*this, 0, layoutHeight - s, layoutWidth - s + 2, layoutHeight - s + footerHeight());
    }
    // Comes last, since the outlines run one pixel outside the panels' rectangles.
    paintSeparators();
}

void WindowService::paintSeparators()
{
    const DrawScope draw(*this);
    const int s = separatorSize();
    std::vector<WindowClient*> shown;
    for (WindowClient* client : dock.docked) {
        if (!client->isHidden()) {
            shown.push_back(client);
        }
    }
    // Every separator first: a neighbour's separator covers the line where this
    // panel's outline runs, so outlines drawn in between would be lost.
    for (WindowClient* client : shown) {
        const WindowRect& r = client->rectangle;
        const std::int32_t tab = client->getTabHeight();
        // A panel that ends at the area's edge gets no separator. With layout width 1003 and
        // separator 5, a panel ending at 998 gives 1003 and is skipped, while one ending at 400
        // gets the strip from 400 to 405.
        if (r.x + r.width + s < layoutWidth) {
            fillRectangle(static_cast<float>(r.x + r.width), static_cast<float>(r.y - tab),
                          static_cast<float>(r.x + r.width + s), static_cast<float>(r.y + r.height),
                          brushes.windowSeparator.createResource());
        }
        if (r.y + r.height + s < layoutHeight) {
            // The strip runs one separator further to the right than the panel, which fills the
            // corner where two separators meet.
            fillRectangle(static_cast<float>(r.x), static_cast<float>(r.y + r.height),
                          static_cast<float>(r.x + r.width + s), static_cast<float>(r.y + r.height + s),
                          brushes.windowSeparator.createResource());
        }
    }
    for (WindowClient* client : shown) {
        const WindowRect& r = client->rectangle;
        const std::int32_t tab = client->getTabHeight();
        // While a separator is dragged, the panels in the drag list get the focus colour.
        const bool dragged = dock.dragging && std::any_of(dock.dragList.begin(), dock.dragList.end(),
                                                          [client](const DockState::DragEntry& e) {
                                                              return e.client == client;
                                                          });
        // The outline encloses the tab strip above the rectangle as well.
        drawRectangle(r.x - 1, r.y - tab - 1, r.x + r.width + 1, r.y + r.height + 1,
                      dragged ? brushes.borderFocus.createResource() : brushes.windowBorder.createResource(), 1,
                      nullptr);
    }
}

void WindowService::paintFooter()
{
    if (target == nullptr || !footer_ || areaWidth <= 0 || areaHeight <= 0) {
        return;
    }
    const DrawScope draw(*this);
    const int s = separatorSize();
    // The strip must be the same as in paint; otherwise a footer repaint would land beside the
    // painted one.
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
    // The guard above closes the channel on the way out, also when the loop ends with an
    // exception.
    Platform::Ui::runEventLoop();
}

std::int32_t WindowService::separatorSize()
{
    // A size that is not positive counts as unset and gives 5. Layout, hit test and painting all
    // take the size from here and must agree.
    return Setting::Metric::windowSeparatorSize > 0 ? Setting::Metric::windowSeparatorSize : 5;
}

std::int32_t WindowService::groupTabHeight()
{
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        return settings->layout.getValue("GroupTabHeight").toInt(20);
    }
    return 20;
}

// Brings everything on screen in line with the panels' state: relayout serves the docked ones, the
// loop the floating windows, which are shown or hidden to match their hide mark.
void WindowService::updateLayout()
{
    relayout(true);
    for (WindowClient* client : dock.registeredClients()) {
        WindowFloating* floating = client->getFloatingWindow();
        if (floating == nullptr) {
            continue;
        }
        Platform::Ui::Window& window = floating->getWindow();
        if (client->isHidden()) {
            Platform::Ui::hideWindow(window);
            client->updateRect(false);
        } else {
            // A window already on screen is not shown again; one that comes back opens maximized
            // when its zoom says so.
            if (!window.isVisible()) {
                if (client->zoom != 0) {
                    window.showMaximized();
                } else {
                    window.show();
                }
            }
            client->updateRect(true);
        }
    }
}

// Computes the places, tells the panels, then paints; the order matters because painting reads the
// rectangles the first two steps set. The force mark goes to shown panels, while hidden ones get
// false.
void WindowService::relayout(bool force)
{
    dock.areaLayout();
    // Keeps one drawing scope open over the panel updates and the final paint; without a surface
    // there is none.
    const std::unique_ptr<DrawScope> draw = target != nullptr ? std::make_unique<DrawScope>(*this) : nullptr;
    // A copy: a panel's handler may not change the list under the loop.
    const std::vector<WindowClient*> docked = dock.docked;
    for (WindowClient* client : docked) {
        client->updateRect(force && !client->isHidden());
    }
    paint();
}

// Adjusts the room in the dock first and flips the visibility last, because the branches test the
// old state. A single panel takes or returns room of its own; grouped panels share one cell, so
// its edges are handed over instead. Floating panels need neither.
void WindowService::toggleClientVisible(WindowClient* client)
{
    if (client == nullptr) {
        return;
    }
    if (!client->isFloating()) {
        if (client->isHidden()) {
            if (!client->isGrouped()) {
                dock.insertIntoArea(*client);
            } else {
                for (WindowClient* c : dock.docked) {
                    if (c != client && c->area == client->area && c->isGrouped() && !c->isHidden()) {
                        // The group's shown panel gives its cell to the one to be shown and is
                        // hidden. The search stops there, as a group shows one panel at a time.
                        client->left = c->left;
                        client->top = c->top;
                        client->right = c->right;
                        client->bottom = c->bottom;
                        c->hide = 1;
                        break;
                    }
                }
            }
        } else if (!client->isGrouped()) {
            dock.returnRoom(*client);
        } else {
            for (WindowClient* c : dock.docked) {
                if (c != client && c->area == client->area && c->isGrouped() && c->isHidden()) {
                    // The cell's edges go to the hidden members, so whichever is shown later
                    // appears where the group was.
                    c->left = client->left;
                    c->top = client->top;
                    c->right = client->right;
                    c->bottom = client->bottom;
                }
            }
        }
    }
    // Through the panel, which may bind or drop what it shows.
    client->setVisible(client->isHidden());
    updateLayout();
}

// Showing goes by way of showPanel, which may float the panel instead; hiding needs no such
// choice.
void WindowService::togglePanel(WindowClient* client)
{
    if (client != nullptr && client->isHidden()) {
        showPanel(client);
        return;
    }
    toggleClientVisible(client);
}

void WindowService::showPanel(WindowClient* client, std::function<void(WindowClient&)> restore)
{
    if (client == nullptr || !client->isHidden()) {
        return;
    }
    // A docked panel that would leave too little room opens as a floating window when it may
    // float. A grouped panel takes over a cell that is already there, so it needs no check.
    if (!client->isFloating() && !client->isGrouped() && client->floatable != 0 &&
        !dock.showLeavesRoom(*client, layoutWidth, layoutHeight, separatorSize())) {
        client->floatAtDefaultPlace(std::move(restore));
        return;
    }
    toggleClientVisible(client);
}

// Gathers what placeFloating needs, all in screen coordinates: the client area, the screen it lies
// on, the panels to keep clear and the floating windows already placed.
Platform::Ui::Window::Geometry WindowService::floatingPlace(std::int32_t width, std::int32_t height,
                                                           std::int32_t minimumHeight)
{
    const std::vector<Platform::Ui::ScreenRect> screens = Platform::Ui::screenRects();
    // Stands when the client area's centre lies on none of the screens.
    Platform::Ui::ScreenRect screen = Platform::Ui::virtualScreen(screens);
    Platform::Ui::ScreenRect client{0, 0, clientRect_.width, clientRect_.height};
    const auto toScreen = [this](Platform::Ui::ScreenRect r) {
        if (mainWindow_) {
            mainWindow_->clientToScreen(r.x, r.y);
        }
        return r;
    };
    client = toScreen(client);
    for (const Platform::Ui::ScreenRect& each : screens) {
        const int cx = client.x + client.width / 2;
        const int cy = client.y + client.height / 2;
        // The right and lower bounds are exclusive, so a centre on the border of two adjoining
        // screens belongs to one of them.
        if (cx >= each.x && cx < each.x + each.width && cy >= each.y && cy < each.y + each.height) {
            screen = each;
            break;
        }
    }
    std::vector<Platform::Ui::ScreenRect> avoid;
    for (const WindowClient* c : dock.docked) {
        if (c->keepsHeight && !c->isHidden()) {
            // The tab strip lies above the panel's rectangle, so the area to avoid starts higher
            // by its height.
            const std::int32_t strip = c->getTabHeight();
            avoid.push_back(toScreen({c->rectangle.x, c->rectangle.y - strip, c->rectangle.width,
                                      c->rectangle.height + strip}));
        }
    }
    std::vector<Platform::Ui::ScreenRect> taken;
    for (const WindowClient* c : dock.registeredClients()) {
        // Shown in a window of its own, or about to be.
        if (c->floating != 0 && (!c->isHidden() || !c->isFloating())) {
            taken.push_back({c->x, c->y, c->w, c->h});
        }
    }
    return placeFloating(width, height, minimumHeight, client, avoid, screen, taken);
}

// Works from its arguments alone. With client and screen 1000 by 700 at the origin and one avoided
// panel over y 500 to 700, the free part is 1000 by 500. A wish of 900 by 400 is then cut to 666
// by 333 before the minimums apply. The window goes to the corner of the free part, or further
// along a diagonal when that corner is taken.
Platform::Ui::Window::Geometry WindowService::placeFloating(std::int32_t width, std::int32_t height,
                                                            std::int32_t minimumHeight,
                                                            const Platform::Ui::ScreenRect& client,
                                                            const std::vector<Platform::Ui::ScreenRect>& avoid,
                                                            const Platform::Ui::ScreenRect& screen,
                                                            const std::vector<Platform::Ui::ScreenRect>& taken)
{
    using Platform::Ui::ScreenRect;
    const auto intersect = [](const ScreenRect& a, const ScreenRect& b) {
        const int left = std::max(a.x, b.x);
        const int top = std::max(a.y, b.y);
        const int right = std::min(a.x + a.width, b.x + b.width);
        const int bottom = std::min(a.y + a.height, b.y + b.height);
        // Rectangles that do not meet give width or height 0 rather than a negative size.
        return ScreenRect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    };
    ScreenRect bounds = intersect(client, screen);
    // The client area lies off this screen or is empty, so the whole screen serves instead.
    if (bounds.width <= 0 || bounds.height <= 0) {
        bounds = screen;
    }
    // The largest part of the main window that none of the avoided panels overlaps, from the
    // edges of the window and the panels.
    std::vector<int> xs{bounds.x, bounds.x + bounds.width};
    std::vector<int> ys{bounds.y, bounds.y + bounds.height};
    for (const ScreenRect& r : avoid) {
        // Entries 0 and 1 are the bounds and must stay first, since the clamping reads them. It
        // pulls edges outside the bounds onto them.
        xs.insert(xs.end(), {std::clamp(r.x, xs[0], xs[1]), std::clamp(r.x + r.width, xs[0], xs[1])});
        ys.insert(ys.end(), {std::clamp(r.y, ys[0], ys[1]), std::clamp(r.y + r.height, ys[0], ys[1])});
    }
    ScreenRect free = bounds;
    std::int64_t best = -1;
    // The largest clear rectangle has its sides on these edges, so trying every pair per axis
    // finds it. One avoided panel gives 4 values per axis and 256 combinations, two give 6 and
    // 1296; the work grows with the fourth power, so the list has to stay short.
    for (std::size_t x0 = 0; x0 < xs.size(); ++x0) {
        for (std::size_t x1 = 0; x1 < xs.size(); ++x1) {
            for (std::size_t y0 = 0; y0 < ys.size(); ++y0) {
                for (std::size_t y1 = 0; y1 < ys.size(); ++y1) {
                    const ScreenRect r{xs[x0], ys[y0], xs[x1] - xs[x0], ys[y1] - ys[y0]};
                    if (r.width <= 0 || r.height <= 0) {
                        continue;
                    }
                    const bool clear = std::none_of(avoid.begin(), avoid.end(), [&](const ScreenRect& a) {
                        const ScreenRect common = intersect(r, a);
                        return common.width > 0 && common.height > 0;
                    });
                    // Widened before the multiplication, so a very large area does not overflow an
                    // int.
                    const std::int64_t area = static_cast<std::int64_t>(r.width) * r.height;
                    // Of equal areas the first found stays. When the avoided panels cover
                    // everything, nothing is clear and free remains the whole bounds.
                    if (clear && area > best) {
                        best = area;
                        free = r;
                    }
                }
            }
        }
    }
    // Two thirds of that part at most, so that further windows find a place of their own.
    const int w = std::min(std::max(std::min(width, free.width * 2 / 3), kFloatingMinimum), std::max(screen.width, 1));
    // The minimums win over the two thirds, and the screen wins over both. For a free height of
    // 500 the two thirds are 333; a minimum of 350 raises that to 350, and a screen 300 high cuts
    // it to 300.
    const int h = std::min(std::max({std::min(height, free.height * 2 / 3), kFloatingMinimum, minimumHeight}),
                           std::max(screen.height, 1));
    const auto inside = [](int at, int size, int from, int length) {
        // The inner max keeps the limits in order for a window larger than the screen, which then
        // starts at the screen's edge; std::clamp requires the lower limit not to exceed the
        // upper.
        return std::clamp(at, from, std::max(from, from + length - size));
    };
    // Moves down the diagonal by one step at a time until a corner is unused or the window would
    // leave the free part.
    for (int k = 0;; ++k) {
        const int x = free.x + k * kCascadeStep;
        const int y = free.y + k * kCascadeStep;
        if (x + w > free.x + free.width || y + h > free.y + free.height) {
            break;
        }
        const bool used = std::any_of(taken.begin(), taken.end(), [&](const ScreenRect& t) {
            // A corner counts as taken when another window's corner is less than half a step away
            // on both axes; sizes play no part.
            return std::abs(t.x - x) < kCascadeStep / 2 && std::abs(t.y - y) < kCascadeStep / 2;
        });
        if (!used) {
            return {x, y, w, h};
        }
    }
    // Every step was taken, or the window does not fit the free part even at its corner. It starts
    // at that corner, pushed back onto the screen, and may cover other windows.
    return {inside(free.x, w, screen.x, screen.width), inside(free.y, h, screen.y, screen.height), w, h};
}

// Puts a panel into its area's group or takes it out, keeping one member shown. On joining, the
// panel is shown and the other docked members of the area are hidden.
void WindowService::setGroup(WindowClient* client, bool on)
{
    if (client == nullptr) {
        return;
    }
    if (on) {
        client->group += 10000;
    } else {
        client->group = 0;
        client->hide = 0;
    }
    bool anyShown = false;
    WindowClient* first = nullptr;
    for (WindowClient* c : dock.docked) {
        if (c->area != client->area || !c->isGrouped() || c->isFloating()) {
            continue;
        }
        if (first == nullptr) {
            first = c;
        }
        if (on) {
            c->hide = c == client ? 0 : 1;
        }
        anyShown = anyShown || !c->isHidden();
    }
    // The panel that left may have been the one on view. With A shown and B and C hidden, taking A
    // out leaves none, so B, the first in dock order, is shown.
    if (!anyShown && first != nullptr) {
        first->hide = 0;
    }
    updateLayout();
}

void WindowService::onMouseMove(std::int32_t x, std::int32_t y)
{
    // The hit test comes first in the condition because the axis read below belongs to the
    // separator it finds.
    if (dock.hitSeparator(x, y, separatorSize()) && mouseCursor != nullptr) {
        mouseCursor->setCursor(dock.axis == 0 ? CursorShape::SizeWE : CursorShape::SizeNS);
    }
}

void WindowService::onLButtonDown(std::int32_t x, std::int32_t y)
{
    // A drag needs both a separator under the pointer and panels on its sides that trace can
    // collect. Otherwise the list is emptied, and onMouseDrag does nothing.
    if (!dock.hitSeparator(x, y, separatorSize()) || !dock.trace()) {
        dock.dragList.clear();
        return;
    }
    // Set before the repaint below, which colours the dragged panels' outlines by it.
    dock.dragging = true;
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, dock.axis == 0 ? CursorShape::SizeWE : CursorShape::SizeNS);
    }
    paint();
}

// Moves the separator by a share of the layout area instead of pixels. With a layout width of
// 1000, a move of 50 pixels is passed as 0.05 and the 24 pixel limit as 0.024. The displacement
// counts from the start of the capture, not from the last message.
void WindowService::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    if (!dock.dragging || dock.dragList.empty() || layoutWidth <= 0 || layoutHeight <= 0) {
        return;
    }
    const float size = static_cast<float>(dock.axis == 0 ? layoutWidth : layoutHeight);
    const float d = static_cast<float>(dock.axis == 0 ? dx : dy) / size;
    const DockState::DragResult result = dock.drag(d, 24.0f / size);
    const CursorShape sizing = dock.axis == 0 ? CursorShape::SizeWE : CursorShape::SizeNS;
    switch (result) {
    // Just the cursor changes here; the panels stay in place until the drag reports Exchanged.
    case DockState::DragResult::ExchangeZone:
        if (mouseCursor != nullptr) {
            mouseCursor->setCursor(dock.axis == 0 ? CursorShape::ReaderHorizontal : CursorShape::ReaderVertical);
        }
        return;
    case DockState::DragResult::Exchanged: {
        // The new rectangles must be in place before the separator is looked for again.
        relayout(true);
        std::int32_t px = 0;
        std::int32_t py = 0;
        // Kept aside because the hit test below may set another axis. The drag goes on when the
        // new point again lies on a separator of this axis between exactly two panels of one area.
        const std::uint8_t axis = dock.axis;
        const bool found = dock.reacquirePoint(px, py, layoutWidth, layoutHeight, separatorSize()) &&
                           dock.hitSeparator(px, py, separatorSize()) && dock.trace() && dock.dragList.size() == 2 &&
                           dock.dragList[0].client->area == dock.dragList[1].client->area && dock.axis == axis;
        if (!found) {
            dock.dragList.clear();
            dock.dragging = false;
            if (mouseCursor != nullptr) {
                onCaptureCancel();
                mouseCursor->setCursor(CursorShape::Arrow);
            }
        } else if (mouseCursor != nullptr) {
            // Later displacements are measured from the separator's new place.
            mouseCursor->beginCapture(px, py, sizing);
        }
        relayout(true);
        return;
    }
    default:
        if (mouseCursor != nullptr) {
            mouseCursor->setCursor(sizing);
        }
        relayout(true);
        return;
    }
}

void WindowService::onCaptureEnd()
{
    // Cleared before the repaint, so the outlines return to their normal colour.
    dock.dragList.clear();
    dock.dragging = false;
    paint();
}

void WindowService::addWaitHandle(Sync::WaitHandle handle, std::function<void()> callback)
{
    Platform::Ui::addWaitHandle(handle.fd, handle.resetByWait, std::move(callback));
}

void WindowService::removeWaitHandle(Sync::WaitHandle handle)
{
    // The descriptor alone identifies the handle, so it must be the one given to addWaitHandle.
    Platform::Ui::removeWaitHandle(handle.fd);
}

}  // namespace Window

namespace Window {

namespace {

void reportLayoutError(const wchar_t* text)
{
    // Without the hook the text goes to the log, so the failure still leaves a trace.
    if (const auto& show = layoutHooks().showError) {
        show(text);
    } else {
        System::Log::errorW("Window::WindowService", L"%s", text);
    }
}

}  // namespace

void WindowService::listLayouts()
{
    // createLayout takes its index from this copy, so the names and the menu that shows them have
    // to be renewed together.
    layoutNames_ = LayoutFile::list();
}

// Reads the file at once and applies it later. False means it could not be read; true means the
// change is queued, not that the panels have moved yet.
bool WindowService::loadLayout(const std::wstring& name)
{
    auto document = std::make_shared<System::IniFile>();
    if (!LayoutFile::read(LayoutFile::pathOf(name), *document)) {
        reportLayoutError(L"レイアウトの読み込みに失敗しました");
        return false;
    }
    // Panels that change between docked and floating are rebuilt, and a load
    // may come from a menu of one of them: it is applied once that has returned.
    Platform::Ui::postTask([document] {
        // Looked up when the task runs, because the service may be gone by then.
        auto* service = System::Singleton<WindowService>::getInstance();
        if (service == nullptr) {
            return;
        }
        // Names instead of pointers: rebuilding a panel may replace its object, so each is looked
        // up again below.
        std::vector<std::wstring> rebuilt;
        for (WindowClient* client : service->dock.registeredClients()) {
            const std::int32_t wasFloating = client->floating;
            client->getSection().load(*document);
            // A panel that cannot float stays docked, whatever the file says.
            if (client->floatable == 0) {
                client->floating = 0;
            }
            if (client->floating != wasFloating) {
                rebuilt.push_back(client->name);
            }
        }
        for (const std::wstring& panel : rebuilt) {
            if (WindowClient* client = service->dock.findClient(panel)) {
                client->recreateClient(false);
            }
        }
        for (WindowClient* client : service->dock.registeredClients()) {
            // Loaded a second time because rebuilding may have changed values read in the first
            // pass. The limit on floating has to be applied again as well.
            client->getSection().load(*document);
            if (client->floatable == 0) {
                client->floating = 0;
            }
            client->updateRect(false);
        }
        service->relayout(false);
        service->updateLayout();
    });
    return true;
}

// Failures while writing are logged, shown and returned as false instead of leaving as exceptions.
bool WindowService::saveLayout(const std::wstring& name)
{
    bool saved = true;
    try {
        LayoutFile::write(LayoutFile::pathOf(name), dock.registeredClients());
    } catch (const std::exception& e) {
        System::Log::error("Window::WindowService::saveLayout", "%s", e.what());
        reportLayoutError(L"レイアウトの保存に失敗しました");
        saved = false;
    }
    // Done after a failure too, so the list and whoever shows it follow what is on disk.
    listLayouts();
    if (const auto& changed = layoutHooks().layoutsChanged) {
        changed();
    }
    return saved;
}

// An index into the listed names loads that layout; any other value asks for a name and saves the
// current one. With three layouts 0 to 2 load, while -1 or 3 asks.
void WindowService::createLayout(std::int32_t index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < layoutNames_.size()) {
        loadLayout(layoutNames_[static_cast<std::size_t>(index)]);
        return;
    }
    const LayoutHooks& hooks = layoutHooks();
    if (!hooks.askLayoutName) {
        return;
    }
    // Declared outside the loop, so after a refused overwrite the next question receives the name
    // entered before.
    std::wstring name;
    while (hooks.askLayoutName(name, layoutNames_)) {
        std::error_code error;
        // With the error argument a failed check gives false instead of throwing, and the name
        // then counts as new.
        const bool exists =
            std::filesystem::is_regular_file(Platform::Os::toFileSystemPath(LayoutFile::pathOf(name)), error);
        // An existing layout is replaced after a confirmation. When confirm is not set, an
        // existing name leads back to the question until another is given or it is cancelled.
        if (!exists || (hooks.confirm && hooks.confirm(L"同名のレイアウトが存在しています\n変更しますか？"))) {
            saveLayout(name);
            return;
        }
    }
}

}  // namespace Window
