#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/resource/ResourceService.h"
#include "window/WindowControlRenderTarget.h"

namespace Edit {
class Object;
}
namespace Window {
class BaseMenu;
class PopupMenu;
}  // namespace Window

namespace Control {

// The strip at the left of the property panel's header: the target object's frames with its
// section points, the panel's current point or section and the frame cursor, and the cursor
// time over the object's length. A click or drag moves the frame cursor within the object.
class SettingHeaderGaugeControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    // What the gauge reads of the property panel; an empty entry reads 0 (the window menu: nothing).
    struct PanelAccess {
        std::function<std::int32_t()> currentSectionIndex;
        std::function<std::int32_t()> sectionCount;
        std::function<std::int32_t()> sectionViewMode;
        std::function<void(Window::BaseMenu&)> createWindowMenu;
    };

    // The bar inside the gauge. x positions are in the bar's coordinates, whose origin lies at
    // (sideMargin, topMargin) inside the gauge.
    struct Geometry {
        std::int32_t markerHeight = 8;
        std::int32_t sideMargin = 12;
        std::int32_t topMargin = 12;
        std::int32_t barWidth = 0;
        std::int32_t barBottom = 0;
        std::int32_t start = 0;
        std::int32_t length = 0;

        // The three margins of a gauge of that height.
        static Geometry ofHeight(std::int32_t height);
        // Every frame lies at x 0 and every pointer on the start frame.
        bool isDegenerate() const { return barWidth < 2 || length < 2; }
        // −1 outside the object.
        std::int32_t frameToX(std::int64_t frame) const;
        // x in gauge coordinates; not clamped to the object.
        std::int32_t xToFrame(std::int32_t x) const;
    };

    // What one paint draws, in bar coordinates.
    struct Picture {
        struct Triangle {
            std::int32_t x;
            bool hovered;
        };
        bool hasObject = false;
        // The marked section's span, or −1 for none.
        std::int32_t markLeft = -1;
        std::int32_t markRight = -1;
        std::vector<std::int32_t> midpoints;
        // The hovered point drawn again: a line (start or end point) or a midpoint mark; −1 none.
        std::int32_t hoveredX = -1;
        bool hoveredIsLine = false;
        std::vector<Triangle> triangles;
        std::wstring lengthText;
        std::wstring cursorText;
        bool cursorInside = false;
        // −1: no cursor line.
        std::int32_t cursorX = -1;
    };

    SettingHeaderGaugeControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, PanelAccess panel);

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseLeave() override;
    void onMouseHover() override;
    void onContextMenu(std::int32_t x, std::int32_t y) override;
    void procPaint() override;
    void procMove() override;

    // The header's refresh: the panel's target object (or none), its start and its length in frames.
    void setObject(const std::shared_ptr<Edit::Object>& target, std::int32_t start, std::int32_t length);
    // The frame cursor as the panel last gave it.
    void setCursorFrame(std::int32_t frame) { cursorFrame = frame; }
    // The panel header's context menu, opened at the pointer.
    void showContextMenu();
    // Its entries, for showContextMenu and tests.
    void buildContextMenu(Window::PopupMenu& menu);

    Geometry getGeometry();
    // S for points at or before 0, S + offset for a midpoint, E + 1 past the midpoints.
    std::int32_t getPointFrame(std::int32_t point) const;
    // The point within 8 pixels of the pointer (gauge x), or −1.
    std::int32_t hitTestPoint(std::int32_t x);
    // The section under the pointer as the hovered section: −1 outside the object or in mode 2.
    std::int32_t hitTestSection(std::int32_t x);
    // Moves the scene's cursor to the frame under the pointer, kept within the object.
    void moveCursorFrom(std::int32_t x);
    Picture getPicture();
    // "%s%02d:%02d.%02d" of a number of frames at the current scene's rate.
    static std::wstring formatObjectTime(std::int64_t frames, std::int32_t rate, std::int32_t scale);

    std::shared_ptr<Edit::Object> object;
    std::int32_t viewStart = 0;
    std::int32_t length = 0;
    std::int32_t cursorFrame = 0;
    std::int32_t hoveredPoint = -1;
    std::int32_t hoveredSection = -1;
    std::int32_t markerHeight = 8;
    std::int32_t sideMargin = 12;
    std::int32_t topMargin = 12;
    std::size_t textFormat = 0;
    PanelAccess panel;

private:
    std::int32_t panelValue(const std::function<std::int32_t()>& read) const { return read ? read() : 0; }
    void setCursorInObject(std::int32_t frame);
    void repaint();
    float lineHeight();
};

}  // namespace Control
