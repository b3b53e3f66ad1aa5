#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "window/WindowControl.h"
#include "window/WindowControlRenderTarget.h"

namespace Window {

class WindowClient;

namespace WindowGroupTab {

// The tab strip directly above the shown member of a group: one tab per member
// of the group in its area, ordered by their group numbers. A click shows a
// member, dragging the shown tab reorders the group.
class Control : public WindowControlRenderTarget {
public:
    Control(WindowControlList* list, WindowClient& owner);

    // Above the owner's rectangle, as high as the holder says.
    void updateRect() override;
    void procPaint() override;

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
    WindowClient* hoveredMember = nullptr;
    std::int32_t stripHeight = 0;

private:
    std::int32_t lastX_ = 0;
    bool tabDragging_ = false;
};

// Owned by a shown, grouped, docked panel: the control list of its strip
// (depth 200, clipped to the panel's place) and the strip itself.
class Holder {
public:
    explicit Holder(WindowClient& owner);
    ~Holder();
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    // Lays the strip out above the panel's rectangle; area: the panel's place with the strip.
    void layout(const WindowRect& area, std::int32_t height);
    Control& control() { return *control_; }

private:
    WindowRect area_;
    WindowControlList list_;
    std::unique_ptr<Control> control_;
};

}  // namespace WindowGroupTab
}  // namespace Window
