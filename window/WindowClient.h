#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/Config.h"
#include "media/RenderTarget.h"
#include "window/WindowMouse.h"


namespace Media {
class RenderTargetWindow;
}

namespace Window {

class WindowService;
class WindowFloating;
class BaseMenu;
namespace WindowGroupTab {
class Holder;
}

// Where a panel sits when its section holds nothing: normalised edges, dock area, shown or not.
struct PlacementRecord {
    float left;
    float top;
    float right;
    float bottom;
    std::int32_t area;
    bool visible;
};

// Dock areas.
enum DockArea : std::int32_t { AreaLeft = 0, AreaRight = 1, AreaTop = 2, AreaBottom = 3, AreaCentre = 4 };

// The rectangle of a hidden panel.
inline constexpr std::int32_t kHiddenPosition = 0x10000;

// The base of every panel: its placement section ("Window." + key) in the user
// settings store, and either a docked place in the main window or a floating
// window of its own. A panel registers with the window service while it lives.
class WindowClient : public WindowMouse {
public:
    // floatable: 0 fixed, 1 detaches into a normal window, 2 into a frameless one.
    WindowClient(const std::wstring& name, const std::string& sectionName, const PlacementRecord& record,
                 std::int32_t floatable);
    ~WindowClient() override;

    void onContextMenu(std::int32_t x, std::int32_t y) override;
    virtual void procPaint() = 0;
    virtual void procMove();
    // Appends the window placement sub-menu.
    virtual void createWindowMenu(BaseMenu& menu);
    // Appends the detach item (for a panel that may float) and the group item, checked while grouped.
    void insertFloatGroupItems(BaseMenu& menu);
    virtual std::wstring getTitle() const;
    virtual std::wstring getTabTitle() const;
    virtual void setVisible(bool visible);
    // Destroys and rebuilds the panel; never from inside one of its own handlers
    // (setFloating defers it).
    virtual void recreateClient(bool visible) = 0;

    // New rectangle from the placement; procMove and procPaint when it changed or forced.
    void updateRect(bool force);
    void setArea(std::int32_t area);
    // False when already in that state. The rebuild runs after the current dispatch.
    bool setFloating(bool on);
    // Shows the hidden, docked panel in a window of its own at its default size, placed by
    // WindowService::floatingPlace; the rebuild runs after the current dispatch, then `restore`
    // on the rebuilt panel (what the panel was about to show).
    void floatAtDefaultPlace(std::function<void(WindowClient&)> restore = {});

    bool isHidden() const { return hide != 0; }
    bool isFloating() const { return floatingWindow_ != nullptr; }
    bool isGrouped() const { return group != 0; }
    // The window the panel draws in: its floating window or the main window.
    Media::RenderTargetWindow* getHostTarget() const;
    WindowFloating* getFloatingWindow() const { return floatingWindow_.get(); }
    WindowGroupTab::Holder* getTabHolder() const { return tabHolder_.get(); }
    std::int32_t getTabHeight() const;
    void destroyTabHolder();
    // The section of the placement, for layout files.
    System::Config::Section& getSection() { return section; }
    // Settings a derived panel keeps beside its placement: the section was read before they
    // existed, so they load here; the panel's destructor saves them and takes them out again.
    void loadOwnSettings(std::initializer_list<System::Config::Parameter*> parameters);
    void saveOwnSettings(std::initializer_list<System::Config::Parameter*> parameters);

    WindowService* service;
    WindowRect rectangle;
    // Showing another panel takes none of this one's height (the timeline, the property panel).
    bool keepsHeight = false;
    // Pixels of the panel beside the part a user works in (the timeline's layer headers, ruler
    // and scroll bars): a panel shown beside it leaves the rest, not the panel, its minimum.
    std::int32_t fixedWidth = 0;
    std::int32_t fixedHeight = 0;
    // The height below which its window of its own cuts what the panel shows (the histogram's
    // four lines of statistics in each strip); 0 for none.
    std::int32_t floatingMinimumHeight = 0;
    const std::wstring name;
    const std::int32_t floatable;

    // Placement section.
    const std::string sectionName;
    System::Config::Section section{sectionName.c_str()};
    float left = 0;
    System::Config::Float leftParameter;
    float top = 0;
    System::Config::Float topParameter;
    float right = 0;
    System::Config::Float rightParameter;
    float bottom = 0;
    System::Config::Float bottomParameter;
    std::int32_t area = 0;
    System::Config::Int areaParameter;
    std::int32_t hide = 0;
    System::Config::Int hideParameter;
    std::int32_t group = 0;
    System::Config::Int groupParameter{section, "group", group, 0};
    std::int32_t floating = 0;
    System::Config::Int floatingParameter{section, "floating", floating, 0};
    std::int32_t x = 0;
    System::Config::Int xParameter{section, "x", x, 0};
    std::int32_t y = 0;
    System::Config::Int yParameter{section, "y", y, 0};
    std::int32_t w = 0;
    System::Config::Int wParameter{section, "w", w, 0};
    std::int32_t h = 0;
    System::Config::Int hParameter{section, "h", h, 0};
    std::int32_t zoom = 0;
    System::Config::Int zoomParameter{section, "zoom", zoom, 0};

    // Pops the window menu up at the pointer and runs the chosen command after it closed.
    void runWindowMenu();
    // Window-menu commands.
    enum MenuCommand : std::int32_t {
        CommandArea = 1,  // + area
        CommandMoveFront = 10,
        CommandMoveUp,
        CommandMoveDown,
        CommandMoveEnd,
        CommandDetach = 20,
        CommandGroup,
        CommandClose,
        CommandDock,
    };
    void runWindowCommand(std::int32_t id);

private:
    // Rebuilds the panel shown after the current dispatch, docked or floating as its section says.
    void rebuildLater(std::function<void(WindowClient&)> restore = {});

    std::unique_ptr<WindowFloating> floatingWindow_;
    std::unique_ptr<WindowGroupTab::Holder> tabHolder_;
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

// A panel that draws into its host window's surface.
class WindowClientRenderTarget : public WindowClient, public Media::RenderTarget {
public:
    using WindowClient::WindowClient;

protected:
    // Fills the panel with the style's "Background"; what the panels draw until they are built.
    void paintBackground();
};

}  // namespace Window
