#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "window/WindowMouse.h"

namespace Window {

class WindowClient;

// Edges of a normalised panel rectangle, by index.
enum Edge : std::int32_t { EdgeLeft = 0, EdgeTop = 1, EdgeRight = 2, EdgeBottom = 3 };
float& edgeOf(WindowClient& client, std::int32_t edge);

// The docking state the window service keeps: which panels exist, which are
// docked, and the separator being dragged. Geometry works on the panels'
// normalised edges; pixels come from the layout size.
class DockState {
public:
    struct Registration {
        std::wstring name;
        std::int32_t order;
        WindowClient* client;
    };
    struct DragEntry {
        WindowClient* client;
        std::int32_t moving;
        std::int32_t fixed;
    };

    void registerClient(WindowClient* client);
    void unregisterClient(WindowClient* client);
    // The live panels in registration order.
    std::vector<WindowClient*> registeredClients() const;
    WindowClient* findClient(const std::wstring& name) const;

    // Clamps every docked panel, then fits the visible panels of each area into the space left.
    void areaLayout();
    // The shown docked panels of an area, in docked-list order.
    std::vector<WindowClient*> visibleOfArea(std::int32_t area) const;
    // The shown docked panels of an area sorted by their start along the area's stacking axis.
    std::vector<WindowClient*> sortedOfArea(std::int32_t area) const;
    // Makes room for a panel (not yet shown, or docked again) in its area.
    void insertIntoArea(WindowClient& client);
    // Whether showing the hidden, docked client in its area leaves room in a layout of width by
    // height: no shown panel that keeps its height loses any, and the client and every shown
    // panel keep at least minimumShownSize pixels each way beside their fixed columns and rows
    // (one smaller already does not shrink). Leaves the placements as they were.
    bool showLeavesRoom(WindowClient& client, std::int32_t width, std::int32_t height, std::int32_t separator);
    static constexpr std::int32_t minimumShownSize = 100;
    // Before the shown, docked client is hidden: the room it takes goes to the panel of its area
    // that keeps its height, the one that gave it up, instead of to every panel of the area.
    void returnRoom(WindowClient& client);
    void moveUp(WindowClient& client);
    void moveDown(WindowClient& client);
    void moveToFront(WindowClient& client);
    void moveToEnd(WindowClient& client);

    // Separator under a point of the main window; fills the drag list with the pair.
    bool hitSeparator(std::int32_t x, std::int32_t y, std::int32_t separator);
    // Extends the hit separator along its line; false when it cannot be dragged.
    bool trace();
    // What a drag displacement did.
    enum class DragResult { Moved, Unchanged, ExchangeZone, Exchanged, Lost };
    // d: displacement as a fraction of the layout size along the axis; minimum: 24 px as a fraction.
    DragResult drag(float d, float minimum);
    // Where the separator of the drag list now lies, in main-window pixels, after an exchange.
    bool reacquirePoint(std::int32_t& x, std::int32_t& y, std::int32_t width, std::int32_t height,
                        std::int32_t separator) const;

    std::vector<Registration> registry;
    std::vector<WindowClient*> docked;
    std::vector<DragEntry> dragList;
    // 0: the separator is vertical and moves along x; 1: horizontal.
    std::uint8_t axis = 0;
    float position = 0.0f;
    bool dragging = false;

private:
    // The client to the area's first (front) or last place; the panels it passes move over.
    void moveToEdge(WindowClient& client, bool front);

    WindowClient* beyond(const WindowClient& last, bool leftSide, bool upperEnd, float end) const;
    bool exchange(bool backwards);
};

// Pixel rectangle of a docked, shown panel in a layout of width by height, before its tab strip.
WindowRect dockedPixelRect(const WindowClient& client, std::int32_t width, std::int32_t height,
                           std::int32_t separator);

}  // namespace Window
