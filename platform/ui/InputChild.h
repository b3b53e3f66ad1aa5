#pragma once

class QWidget;

namespace Platform::Ui {

// Marks a toolkit widget placed inside a window of the class as one that takes its own
// mouse input. The window's other children are drawing areas whose input goes to the window.
void keepOwnInput(QWidget& child);

}  // namespace Platform::Ui
