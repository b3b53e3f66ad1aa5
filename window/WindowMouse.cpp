/*
 * Gives input targets their default behaviour and their tie to the dispatcher: registered on
 * construction, unregistered on destruction, with handlers that do nothing or leave the input
 * unconsumed until a derived class overrides them. The dispatcher is looked up once, so one that
 * was found must outlive the target.
 */
#include "window/WindowMouse.h"

#include "core/Singleton.h"
#include "window/MouseCursor.h"

namespace Window {

WindowMouse::WindowMouse(Platform::Ui::Window* window, const WindowRect* rect, std::int32_t depth)
    : mouseCursor(System::Singleton<MouseCursor>::getInstance()), rect(rect), depth(depth), window(window)
{
    if (mouseCursor != nullptr) {
        // The derived part is not built yet, so a virtual call made from here would reach the
        // defaults of this class.
        mouseCursor->addMouse(this);
    }
}

WindowMouse::~WindowMouse()
{
    if (mouseCursor != nullptr) {
        mouseCursor->removeMouse(this);
    }
}

void WindowMouse::onMouseMove(std::int32_t, std::int32_t) {}
void WindowMouse::onMouseDrag(std::int32_t, std::int32_t) {}
void WindowMouse::onCaptureCancel() {}
bool WindowMouse::onDragKeyDown(std::int32_t)
{
    return false;
}
void WindowMouse::onHoldKeyRelease() {}
void WindowMouse::onLButtonDown(std::int32_t, std::int32_t) {}
void WindowMouse::onLButtonUp(std::int32_t, std::int32_t) {}
void WindowMouse::onRButtonDown(std::int32_t, std::int32_t) {}
void WindowMouse::onRButtonUp(std::int32_t, std::int32_t) {}
void WindowMouse::onMButtonDown(std::int32_t, std::int32_t) {}
void WindowMouse::onMButtonUp(std::int32_t, std::int32_t) {}
void WindowMouse::onMouseEnter() {}
void WindowMouse::onMouseLeave() {}
void WindowMouse::onCaptureEnd() {}
void WindowMouse::onMouseWheel(std::int32_t, std::int32_t, std::int32_t) {}
bool WindowMouse::acceptsWheel()
{
    return true;
}
bool WindowMouse::onKeyDown(std::int32_t)
{
    return false;
}
bool WindowMouse::onChar(char32_t)
{
    return false;
}

void WindowMouse::onImeString(const std::wstring& text)
{
    // wchar_t holds whole code points here; a stray surrogate from elsewhere passes as it is.
    for (const wchar_t c : text) {
        // The result is ignored: a character that is not consumed does not stop the ones after it.
        onChar(static_cast<char32_t>(c));
    }
}

void WindowMouse::onKillFocus(WindowMouse*) {}
void WindowMouse::onContextMenu(std::int32_t, std::int32_t) {}
bool WindowMouse::procFocusIme(InputMethodState&)
{
    return false;
}
bool WindowMouse::onDragOver(std::int32_t, std::int32_t, Platform::Ui::DropData&)
{
    return false;
}
bool WindowMouse::onDrop(std::int32_t, std::int32_t, Platform::Ui::DropData&)
{
    return false;
}
void WindowMouse::onDragLeave() {}
void WindowMouse::onPickColor(const PickedColor*) {}
void WindowMouse::onMouseHover() {}

void WindowMouse::rectChanged()
{
    if (mouseCursor != nullptr) {
        mouseCursor->rectChanged();
    }
}

bool WindowMouse::placeRect(WindowRect& area, const WindowRect& placed)
{
    // An unchanged rectangle is not reported, so callers may place on every layout pass. The
    // comparison has to come before the write, or no change would be seen.
    if (area == placed) {
        return false;
    }
    area = placed;
    rectChanged();
    return true;
}

void WindowMouse::beginPickColor()
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginPickColor(this);
    }
}

}  // namespace Window
