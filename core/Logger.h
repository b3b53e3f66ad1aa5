#pragma once

namespace System {

// Stand-in: nothing is logged anywhere yet. Start-up creates and releases it in its place.
class Logger {
public:
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
};

}  // namespace System
