#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/WindowMessage.h"

namespace Platform::Ui {
class Window;
}

namespace Window {

class MouseCursor;

// A hit rectangle in the host window's client pixels.
struct WindowRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Left and top inclusive, right and bottom exclusive.
    bool contains(std::int32_t px, std::int32_t py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    bool operator==(const WindowRect&) const = default;
};

// A colour read from the screen.
struct PickedColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Whether the input method is on, and for which window.
struct InputMethodState {
    bool associated = false;
    Platform::Ui::Window* window = nullptr;
};

// A panel or widget that takes input inside a host window. Constructing one
// registers it with the dispatcher; destroying one unregisters it, so the
// dispatcher never keeps a reference to a gone target. Handler coordinates are
// relative to the rectangle's origin unless a handler says otherwise; bool
// results tell whether the input was consumed.
class WindowMouse {
public:
    // The rectangle belongs to the derived class and must outlive this part.
    WindowMouse(Platform::Ui::Window* window, const WindowRect* rect, std::int32_t depth);
    virtual ~WindowMouse();
    WindowMouse(const WindowMouse&) = delete;
    WindowMouse& operator=(const WindowMouse&) = delete;

    virtual void onMouseMove(std::int32_t x, std::int32_t y);
    // Window position minus the drag origin.
    virtual void onMouseDrag(std::int32_t dx, std::int32_t dy);
    // Its owner cancels this target's drag.
    virtual void onCaptureCancel();
    virtual bool onDragKeyDown(std::int32_t key);
    virtual void onHoldKeyRelease();
    virtual void onLButtonDown(std::int32_t x, std::int32_t y);
    virtual void onLButtonUp(std::int32_t x, std::int32_t y);
    virtual void onRButtonDown(std::int32_t x, std::int32_t y);
    virtual void onRButtonUp(std::int32_t x, std::int32_t y);
    virtual void onMButtonDown(std::int32_t x, std::int32_t y);
    virtual void onMButtonUp(std::int32_t x, std::int32_t y);
    virtual void onMouseEnter();
    virtual void onMouseLeave();
    virtual void onCaptureEnd();
    virtual void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta);
    virtual bool acceptsWheel();
    virtual bool onKeyDown(std::int32_t key);
    virtual bool onChar(char32_t character);
    // Gives each code point of the text to onChar in turn.
    virtual void onImeString(const std::wstring& text);
    virtual void onKillFocus(WindowMouse* cause);
    virtual void onContextMenu(std::int32_t x, std::int32_t y);
    // True when the target runs the input method itself.
    virtual bool procFocusIme(InputMethodState& state);
    virtual bool onDragOver(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop);
    virtual bool onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop);
    virtual void onDragLeave();
    // Null when the pick was cancelled.
    virtual void onPickColor(const PickedColor* color);
    virtual void onMouseHover();

    // Makes this target the one that receives the next colour picked from the screen.
    void beginPickColor();
    // Every write to the rectangle is followed by this call: the dispatcher keeps where the
    // rectangles lie and otherwise goes on finding this target where it was.
    void rectChanged();
    // Writes placed into area, the rectangle rect points at, and reports it when it changed;
    // whether it did.
    bool placeRect(WindowRect& area, const WindowRect& placed);

    std::uint8_t dragging = 0;
    std::uint8_t hovered = 0;
    std::uint8_t focused = 0;
    std::uint8_t enabled = 1;
    std::uint8_t visible = 1;
    std::uint8_t acceptContextMenu = 0;
    std::uint8_t acceptRightButton = 0;
    std::uint8_t acceptMiddleButton = 0;
    std::uint8_t acceptWheel = 0;
    std::uint8_t acceptDrop = 0;
    // Null when no dispatcher existed at construction; the target is then never hit.
    MouseCursor* mouseCursor;
    // Fixed at construction; the dispatcher keeps it beside the registration. Its owner
    // reports each change of the rectangle with rectChanged.
    const WindowRect* const rect;
    // Of several targets under the pointer the deepest wins.
    std::int32_t depth;
    Platform::Ui::Window* window;
};

}  // namespace Window
