#pragma once

#include <functional>

namespace Platform::Ui {

// Watches a kernel object's descriptor from the interface thread's loop and runs
// the callback there each time it is signalled. With resetByWait the descriptor
// is read before the callback (a timer); otherwise it is left as it is (an event).
// A descriptor already watched keeps its first callback. Interface thread only.
void addWaitHandle(int fd, bool resetByWait, std::function<void()> callback);
// Stops watching and destroys the callback; an unknown descriptor is ignored.
void removeWaitHandle(int fd);
bool isWaitHandleWatched(int fd);

}  // namespace Platform::Ui
