#pragma once

// Test support: the services a docked panel needs, and panels that count their
// rebuilds, with the default records of the editor's panels.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SettingService.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "window/MouseCursor.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"

namespace DockTest {

struct PanelInfo {
    std::wstring name;
    std::string section;
    Window::PlacementRecord record;
    std::int32_t floatable;
};

// The timeline's columns and rows beside its object strip: "LayerHeaderWidth" 120 and
// "ScrollBarSize" 16; "TimeGaugeHeight" 28 and the scroll bar.
inline constexpr std::int32_t kTimelineFixedWidth = 136;
inline constexpr std::int32_t kTimelineFixedHeight = 44;

// The editor's panels with their default records.
const std::vector<PanelInfo>& editorPanels();

// A panel whose rebuild replaces it in the fixture's table, as a singleton panel's does.
class Panel final : public Window::WindowClientRenderTarget {
public:
    explicit Panel(const PanelInfo& info);
    ~Panel() override;
    void procPaint() override;
    void recreateClient(bool visible) override;

    PanelInfo info;
    static int destroyed;
    static std::map<std::wstring, std::unique_ptr<Panel>>* table;
};

class Services {
public:
    Services();
    ~Services();
    Window::WindowService& windows() { return *System::Singleton<Window::WindowService>::getInstance(); }
    Panel& add(const PanelInfo& info);
    Panel& panel(const std::wstring& name) { return *panels.at(name); }
    // Lays the panels out for a client area of that size, as the main window's size message would.
    void layoutAt(std::int32_t width, std::int32_t height);
    // Destroys the panels and forgets their placement sections in the store.
    void reset();
    // Runs the calls posted to the interface thread.
    static void runPosted();

    std::map<std::wstring, std::unique_ptr<Panel>> panels;

private:
    struct Installed {
        Installed();
        ~Installed();
    } installed_;
    System::Singleton<Setting::SettingService> settings_;
    System::Singleton<Event::EventService> events_;
    System::Singleton<Window::MouseCursor> cursor_;
    System::Singleton<Window::WindowService> windows_;
};

}  // namespace DockTest
