#include "window/MouseCursor.h"

namespace Window {

MouseCursor::MouseCursor() = default;
MouseCursor::~MouseCursor() = default;

}  // namespace Window
