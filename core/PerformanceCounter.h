#pragma once

#include <cstdint>

namespace System {

// A stopwatch on the monotonic performance counter.
class PerformanceCounter {
public:
    void start();
    void stop();
    // Milliseconds from start to stop; 0 with an error line when either was not recorded.
    double time() const;

private:
    std::int64_t start_ = 0;
    std::int64_t stop_ = 0;
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace System
