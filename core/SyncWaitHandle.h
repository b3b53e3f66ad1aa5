#pragma once

namespace Sync {

// What the message loop watches: a kernel object's descriptor, and whether a
// wait consumes its signal (timers reset when waited on, events stay set).
struct WaitHandle {
    int fd = -1;
    bool resetByWait = false;
};

}  // namespace Sync
