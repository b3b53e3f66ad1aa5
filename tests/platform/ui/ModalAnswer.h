#pragma once

#include <functional>
#include <string>

class QWidget;

namespace TestSupport {

// Once the next modal dialog is shown, runs the answer on it (on the interface
// thread, inside the dialog's own loop).
void answerNextModal(std::function<void(QWidget* dialog)> answer);

// Presses and releases a key on the widget that has the dialog's focus, as a keyboard would.
void pressKey(QWidget* dialog, int key);

// Types a full path into a file dialog's name field and accepts it. Selecting an
// existing file instead races the dialog's file-info thread, which may not have
// listed the file yet, and then selects nothing.
void typeFileAndAccept(QWidget* dialog, const std::wstring& path);

}  // namespace TestSupport
