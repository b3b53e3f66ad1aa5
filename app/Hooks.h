#pragma once

namespace Window {
class MouseCursor;
}

namespace App {

// Fills every lower folder's hooks with the services above it. The program does
// it once, before the start-up table; a hook looks its service up when called,
// so it answers as if the service had nothing to offer while it does not exist.
void fillHooks();

// Gives the dispatcher the timeline panel's place, docked or floating, for Alt + left presses
// that count as right presses over the timeline.
void fillMouseCursor(Window::MouseCursor& cursor);

}  // namespace App
