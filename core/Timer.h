#pragma once

#include <cstdint>
#include <functional>

namespace System {

// A periodic timer of the interface thread's message loop; its callback runs
// inside the loop's dispatch, which it reaches through the core's hooks. A one-shot use clears its timer from the callback.
class Timer {
public:
    using Callback = std::function<void()>;

    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starts the timer, or restarts it under the same identifier; the callback replaces an older one.
    void set(std::uint32_t milliseconds, Callback callback);
    void clear();

    std::uintptr_t getId() const { return id_; }

    // The common timer procedure: runs the callback stored under the identifier, if any.
    static void dispatch(std::uintptr_t id);

private:
    std::uintptr_t id_ = 0;
    int fd_ = -1;
};

}  // namespace System
