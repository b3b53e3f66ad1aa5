#pragma once

namespace Platform::Ui {

class Window;

// Paints the window now instead of when the loop next runs: a status change
// comes just before an operation that keeps the loop from running.
void repaintNow(Window& window);

// The wait cursor over every window of the program, also while the loop is
// blocked and whatever shape the windows ask for. Setting the same state
// twice changes nothing.
void setWaitCursor(bool shown);
bool isWaitCursorShown();

}  // namespace Platform::Ui
