#include "window/MouseCursor.h"

#include <algorithm>

namespace Window {

MouseCursor::MouseCursor() = default;
MouseCursor::~MouseCursor() = default;

bool MouseCursor::procMessage(Platform::Ui::Window&, const Platform::Ui::Message&)
{
    return false;
}

void MouseCursor::addMouse(WindowMouse* target)
{
    mice_.push_back(target);
}

void MouseCursor::removeMouse(WindowMouse* target)
{
    const auto found = std::find(mice_.begin(), mice_.end(), target);
    if (found != mice_.end()) {
        *found = mice_.back();
        mice_.pop_back();
    }
    for (WindowMouse** reference : {&focus_, &pressed_, &hover_, &dropHover_, &holdKeyTarget_, &pickColor_}) {
        if (*reference == target) {
            *reference = nullptr;
        }
    }
}

void MouseCursor::beginCapture(std::int32_t, std::int32_t, CursorShape shape)
{
    currentShape_ = shape;
}

bool MouseCursor::killFocus(WindowMouse*)
{
    return false;
}

void MouseCursor::takeFocus(WindowMouse*) {}

bool MouseCursor::setHoldKey(WindowMouse*, std::int32_t)
{
    return false;
}

void MouseCursor::trackMouseHover(WindowMouse*) {}

void MouseCursor::beginPickColor(WindowMouse*) {}

WindowMouse* MouseCursor::hitTest(Platform::Ui::Window*, std::int32_t, std::int32_t, const HitFilter&)
{
    return nullptr;
}

void MouseCursor::updateWindowCursor() {}

}  // namespace Window
