#pragma once

#include <exception>
#include <functional>

namespace Platform::Ui {

// The toolkit's application object. It must exist before anything asks for
// desktop facts, so the process entry creates it first and keeps it to the end.
class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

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

}  // namespace Platform::Ui
