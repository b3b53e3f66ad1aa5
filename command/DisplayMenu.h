#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command/MenuBase.h"

namespace Window {
class WindowMenu;
}

namespace Menu {

// The "表示" menu of the bar: layouts, the panels and media explorers, the zoom of
// the edit preview and of the timeline, the view switches and the playback commands.
// Every item is also a shortcut command; checks and explorer captions follow the
// panels each time the bar opens a menu.
class DisplayMenu final : public MenuBase {
public:
    DisplayMenu();
    ~DisplayMenu() override;

    void createMenu() override;

    // What the play keys do with the one player, by the state they find.
    enum class PlayAction { Nothing, Stop, PlayEdit, PlayScene };
    // The edit preview's play commands: the scene preview goes first while it is shown and
    // the priority setting is on; then the edit preview, unless it is hidden.
    static PlayAction choosePlayback(bool scenePriority, bool sceneShown, bool editShown, bool playing);
    // The scene preview's play commands: nothing while it is hidden.
    static PlayAction chooseScenePlayback(bool sceneShown, bool playing);
    static void togglePlayback(bool returnToStart, bool bufferedLoop);
    static void toggleScenePlayback(bool returnToStart, bool bufferedLoop);

    // The "PreviewZoom" list: each comma piece as an integer, an unreadable piece -1, and
    // negative values left out.
    static std::vector<std::int32_t> parsePreviewZoomList(const std::string& text);
    // The preview zoom one step in (×1.1) or out (×0.9) from a zoom in percent, in single
    // precision, rounded half away from zero and clamped to 10 … 4000.
    static std::int32_t stepPreviewZoom(std::int32_t zoom, bool zoomIn);
    // Steps the edit preview's zoom, starting from the fitted zoom while it fits the window.
    static void zoomPreview(bool zoomIn);
    // The current scene's timeline zoom one step of the zoom table up or down, clamped at its ends.
    static void zoomTimeline(std::int32_t steps);

private:
    static void appendLayouts(Window::WindowMenu& top);
    static void appendPanels(Window::WindowMenu& top);
    static void appendZoom(Window::WindowMenu& top);
    static void appendViewSwitches(Window::WindowMenu& top);
    static void appendPlayback(Window::WindowMenu& top);
};

}  // namespace Menu
