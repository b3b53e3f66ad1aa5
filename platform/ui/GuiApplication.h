#pragma once

#include <exception>
#include <functional>
#include <optional>

namespace Platform::Ui {

// The toolkit's application object. It must exist before anything asks for
// desktop facts, so the process entry creates it first and keeps it to the end.
class GuiApplication {
public:
    GuiApplication(int& argc, char** argv);
    ~GuiApplication();
    GuiApplication(const GuiApplication&) = delete;
    GuiApplication& operator=(const GuiApplication&) = delete;

    static bool exists();
};

// Runs the interface thread's loop until quitEventLoop. An exception thrown by
// a handler inside the loop ends the loop and leaves this function.
void runEventLoop();
void quitEventLoop();

// Runs a handler of the loop; an exception it throws is kept, the loop quits,
// and runEventLoop raises it again, so that no exception crosses the toolkit.
void runGuarded(const std::function<void()>& handler);

// Queues a function to run on the interface thread, from any thread.
void postTask(std::function<void()> task);

// Double-click time in milliseconds and primary screen size in pixels.
int doubleClickTime();
int screenWidth();
int screenHeight();

// What the settings service takes from the desktop once at start-up. A fact the
// toolkit cannot give (no application object, no screen) keeps its default.
struct DesktopFacts {
    int keyboardDelay = 500;   // ms; the toolkit has no source for it
    int keyboardRepeat = 100;  // ms between repeats
    int caretBlinkTime = 500;  // ms the caret stays on or off
    int dragWidth = 6;         // px
    int dragHeight = 6;
    int doubleClickTime = 500;  // ms
    int screenWidth = 1920;     // px of the primary screen
    int screenHeight = 1080;
    int dpi = 96;  // device dots per inch of the primary screen
};

DesktopFacts desktopFacts();
// Tests: facts to report instead of the desktop's; nullopt restores the desktop.
void setDesktopFactsOverride(std::optional<DesktopFacts> facts);

}  // namespace Platform::Ui
