#pragma once

#include <cstdint>
#include <vector>

#include "window/WindowMouse.h"

namespace Window {

class WindowClient;

namespace WindowGroupTab {

// The tab strip above the shown member of a group: one tab per member of the
// group in its area, ordered by their group numbers. A click shows a member,
// dragging the shown tab reorders the group.
class Holder : public WindowMouse {
public:
    explicit Holder(WindowClient& owner);
    ~Holder() override;

    // Places the strip directly above the owner's rectangle.
    void updateRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void procPaint();

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseLeave() override;
    void onCaptureEnd() override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;

    // The group's members in tab order, renumbered 1, 2, 3 ...
    std::vector<WindowClient*> members();
    // The member under a strip x, or null.
    WindowClient* memberAt(std::int32_t x);

    WindowClient& owner;
    WindowRect stripRect;
    WindowClient* hoveredMember = nullptr;

private:
    std::int32_t lastX_ = 0;
    bool tabDragging_ = false;
};

}  // namespace WindowGroupTab
}  // namespace Window
