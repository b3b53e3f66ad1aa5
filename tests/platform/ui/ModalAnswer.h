#pragma once

#include <functional>

class QWidget;

namespace TestSupport {

// Once the next modal dialog is shown, runs the answer on it (on the interface
// thread, inside the dialog's own loop).
void answerNextModal(std::function<void(QWidget* dialog)> answer);

// Presses and releases a key on the widget that has the dialog's focus, as a keyboard would.
void pressKey(QWidget* dialog, int key);

}  // namespace TestSupport
