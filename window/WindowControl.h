#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "window/WindowMouse.h"

namespace Media {
class RenderTargetWindow;
}

namespace Window {

class WindowControlList;

// A drawn widget: an input target whose rectangle is laid out from relative numbers
// inside a reference rectangle (its parent's, or its list's) and clipped to its parent. The
// dispatcher hit-tests the clipped rectangle, so a child is hit only inside its parent.
class WindowControl : public WindowMouse {
public:
    // On the list: depth = the list's + 1, clipped to the list's clip rectangle.
    WindowControl(WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Inside a parent control: depth = the parent's + 1, appended to the parent's list after it.
    WindowControl(WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Leaves its list, keeping the others' order, and the dispatcher.
    ~WindowControl() override;

    virtual void procPaint() = 0;
    // The rectangles have changed.
    virtual void procMove();
    // A negative x or y counts from the reference's right or bottom edge; a width or height of
    // 0 or less stretches to that edge minus its size. Never gives a negative size.
    virtual void updateRect();
    // Takes the control out of its parent's layout and hides it (a floating
    // panel's header and strip, whose window caption shows the title instead).
    void hideFromLayout();

    // Stores the full rectangle and clips it to the clip rectangle.
    void setRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Arms the hover message again while this is the hovered target.
    void trackMouseHover();
    // The tooltip beside the control's right edge, until something hides it.
    void showToolTip(const std::wstring& text);

    WindowControlList* list;
    // The visible part: the rectangle the dispatcher hit-tests.
    WindowRect clippedRect;
    WindowRect fullRect;
    std::int32_t layoutX;
    std::int32_t layoutY;
    std::int32_t layoutWidth;
    std::int32_t layoutHeight;
    const WindowRect* clipRect;
    const WindowRect* referenceRect;
};

// The controls of a panel or composite widget, laid out together whenever the owner's
// rectangle or scroll offset changes. It does not own them; the owner destroys them before
// the list.
class WindowControlList {
public:
    // Follows the source rectangle, clips the controls made on it to the clip rectangle, and
    // draws them on the host window's target (none: layout only).
    WindowControlList(Media::RenderTargetWindow* host, const WindowRect* source, const WindowRect* clip,
                      std::int32_t depth);
    WindowControlList(const WindowControlList&) = delete;
    WindowControlList& operator=(const WindowControlList&) = delete;

    // The source shifted by the scroll offset, then each control in list order: updateRect,
    // procMove. A child comes after its parent, so its parent's rectangles are current.
    void updateRect();
    // The window the controls' rectangles lie in; null without a host.
    Platform::Ui::Window* getHostWindow() const;

    Media::RenderTargetWindow* host;
    // Subtracted from the source rectangle's origin.
    std::int32_t scrollX = 0;
    std::int32_t scrollY = 0;
    std::int32_t depth;
    const WindowRect* clipRect;
    const WindowRect* sourceRect;
    WindowRect rect;
    std::vector<WindowControl*> controls;
};

}  // namespace Window
