#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/EventService.h"
#include "core/SyncWaitHandle.h"
#include "media/RenderTargetWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "window/LayoutDock.h"
#include "window/WindowMenuManager.h"
#include "window/WindowMouse.h"

namespace Window {

class WindowFooter;
class WindowClient;

// A window's own procedure, kept by the window.
using WindowProcHook = Platform::Ui::WindowHook;

// Owns the program's window class, the main window and the interface thread's
// message loop, and locks user input while a file is written. It is itself the
// input target under every panel (depth 0, the whole client area).
// It keeps the docking state of the panels and the list of named layouts.
class WindowService : public WindowMouse,
                      public WindowProcHook,
                      public Media::RenderTargetWindow,
                      public WindowMenuManager {
public:
    // Decides about a message while input is locked; true takes it.
    using MessageFilter = std::function<bool(Platform::Ui::Window& window, const Platform::Ui::Message& message)>;

    WindowService();
    ~WindowService() override;
    WindowService(const WindowService&) = delete;
    WindowService& operator=(const WindowService&) = delete;

    // Runs the loop until the main window is closed; a handler's exception leaves here.
    // Once the loop has ended, commands to the main window are no longer taken.
    void processMessage();
    // Lays the docked panels out for the client size and shows or hides every
    // floating window by its panel's hidden flag.
    void updateLayout();
    // Area layout, then the rectangles of the docked panels; force repaints them all.
    void relayout(bool force);
    // Shows a hidden panel in its place, or hides a shown one.
    void toggleClientVisible(WindowClient* client);
    // The Display menu's toggle: shows a hidden panel as showPanel does, hides a shown one.
    void togglePanel(WindowClient* client);
    // Shows a hidden panel in its place, or, when that place would leave no room (see
    // DockState::showLeavesRoom), in a window of its own at floatingPlace; that rebuilds the
    // panel after the current dispatch, and `restore` runs on the rebuilt one.
    void showPanel(WindowClient* client, std::function<void(WindowClient&)> restore = {});
    // Where a panel opened in a window of its own goes: inside the screen, in the largest part of
    // the main window that no panel keeping its height (the timeline) lies under, at the first
    // step of a cascade where no other such window starts.
    Platform::Ui::Window::Geometry floatingPlace(std::int32_t width, std::int32_t height, std::int32_t minimumHeight = 0);
    // The same from the main window's client area, the panels to keep clear of, the screen and the
    // windows already placed, all on the desktop.
    static Platform::Ui::Window::Geometry placeFloating(std::int32_t width, std::int32_t height,
                                                        std::int32_t minimumHeight,
                                                        const Platform::Ui::ScreenRect& client,
                                                        const std::vector<Platform::Ui::ScreenRect>& avoid,
                                                        const Platform::Ui::ScreenRect& screen,
                                                        const std::vector<Platform::Ui::ScreenRect>& taken);
    static constexpr int kCascadeStep = 32;
    static constexpr int kFloatingMinimum = 128;
    // Puts a panel into the group of its area, or takes it out.
    void setGroup(WindowClient* client, bool on);

    // Named layouts: files "<name>.layout" in %Default%, sorted by path.
    void listLayouts();
    const std::vector<std::wstring>& getLayoutNames() const { return layoutNames_; }
    // Reads the file now and applies it after the current dispatch; false when it cannot be read.
    bool loadLayout(const std::wstring& name);
    // Replaces the file only once it is completely written; a failure keeps the old file.
    bool saveLayout(const std::wstring& name);
    // An index of an existing layout loads it; any other asks for a name to save under.
    void createLayout(std::int32_t index);

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onCaptureEnd() override;

    static std::int32_t separatorSize();
    static std::int32_t groupTabHeight();

    // The loop runs the callback on the interface thread each time the handle is
    // signalled; a handle already registered keeps its first callback.
    void addWaitHandle(Sync::WaitHandle handle, std::function<void()> callback);
    // Removes the handle and destroys its callback; an unknown handle is ignored.
    void removeWaitHandle(Sync::WaitHandle handle);

    WindowFooter& getFooter() { return *footer_; }

    // An empty title shows the product title.
    void setTitle(const std::wstring& title);
    const std::wstring& getTitle() const { return title_; }

    // The balloon of a finished file output: the program's icon in the
    // notification area for five seconds, replacing an earlier one.
    static void notifyFileOutputComplete();
    // Removes the icon if it is shown.
    static void removeNotifyIcon();

    // While disabled, clicks, keys, drops, context menus and menu commands reach
    // no window unless the filter takes them, and the top menus are greyed.
    void setInputEnabled(bool enabled, MessageFilter filter = nullptr);
    static bool isInputEnabled();

    // The main window procedure.
    bool windowProc(Platform::Ui::Window& window, const Platform::Ui::Message& message) override;
    // The procedure every window of the class shares.
    static bool classProc(Platform::Ui::Window& window, const Platform::Ui::Message& message);

    // The placement of a window whose saved place lies wholly off the desktop:
    // moved, keeping its size, until it touches the virtual screen.
    static Platform::Ui::Window::Geometry fitToScreen(const Platform::Ui::Window::Geometry& window,
                                                     const Platform::Ui::ScreenRect& virtualScreen);

    // Draws the whole main window.
    void paint();
    // Draws the footer outside a paint of the whole window.
    void paintFooter();

    // The main window's command queue, from any thread: the event service's
    // post and send (see Event::postEventCommand). False while no main window
    // takes commands.
    static bool postCommand(Event::EventCommandType type, std::intptr_t value,
                            std::unique_ptr<Event::CommandPayload> payload);
    static bool sendCommand(Event::EventCommandType type, std::intptr_t value, Event::CommandPayload* payload);

    // Null once the main window is gone.
    Platform::Ui::Window* getMainWindow() { return mainWindow_.get(); }

    // Panels are laid out in these, one separator wider than the client area and
    // reaching down to the footer.
    std::int32_t layoutWidth = 0;
    std::int32_t layoutHeight = 0;

    // Section "Window" of the user settings store: the main window's client
    // placement and whether it is maximised.
    System::Config::Section placementSection{"Window"};
    std::int32_t windowX = 0;
    System::Config::Int xParameter{placementSection, "x", windowX, 0};
    std::int32_t windowY = 0;
    System::Config::Int yParameter{placementSection, "y", windowY, 0};
    std::int32_t windowWidth = 0;
    System::Config::Int wParameter{placementSection, "w", windowWidth, 1280};
    std::int32_t windowHeight = 0;
    System::Config::Int hParameter{placementSection, "h", windowHeight, 720};
    std::int32_t windowZoom = 0;
    System::Config::Int zoomParameter{placementSection, "zoom", windowZoom, 0};

    DockState dock;

private:
    class Commands;

    void paintSeparators();

    void registerClass();
    void createWindowManager();
    void onSize(std::int32_t width, std::int32_t height);

    WindowRect clientRect_;
    std::wstring title_;
    std::unique_ptr<System::Config::SectionStorage> placementStorage_;
    std::unique_ptr<Platform::Ui::Window> mainWindow_;
    std::unique_ptr<WindowFooter> footer_;
    std::unique_ptr<Commands> commands_;
    std::vector<std::wstring> layoutNames_;
};

}  // namespace Window
