/*
 * Holds the one shared WindowHooks object and runs commands under a guard that turns a
 * std::exception into a message box, or a log entry without that hook.
 */
#include "window/WindowHooks.h"

#include <exception>

#include "core/Log.h"

namespace Window {

WindowHooks& windowHooks()
{
    static WindowHooks hooks;
    return hooks;
}

void runCommandShowingErrors(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        if (const auto& show = windowHooks().showExceptionBox) {
            show(error);
        } else {
            System::Log::error("Dialog::showException", "show exception dialog.\n%s", error.what());
        }
    }
}

}  // namespace Window
