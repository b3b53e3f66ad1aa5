#pragma once

#include <exception>
#include <functional>
#include <string>

namespace Window {

// Everything the window framework calls above itself. The program fills every
// entry once, before start-up (app/); left empty, the text is only logged.
struct WindowHooks {
    // The logged error box of an exception the program survives, under the
    // exception caption and without the loop's backup notice.
    std::function<void(const std::exception& error)> showExceptionBox;
    // The error box of the dialogs, logged there.
    std::function<void(const std::wstring& text)> showError;
};

WindowHooks& windowHooks();

// Runs a menu or key command. An exception it raises is logged and shown, and
// the loop goes on; only one that escapes the loop ends the program.
void runCommandShowingErrors(const std::function<void()>& command);

}  // namespace Window
