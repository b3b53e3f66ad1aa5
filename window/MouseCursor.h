#pragma once

namespace Window {

// Stand-in: holds no input dispatcher state yet. Start-up creates and releases it in its place.
class MouseCursor {
public:
    MouseCursor();
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;
};

}  // namespace Window
