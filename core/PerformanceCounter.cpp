/*
 * Records two readings of the platform's counter and turns their difference into milliseconds on
 * request.
 */
#include "core/PerformanceCounter.h"

#include "core/Log.h"
#include "platform/os/Machine.h"

namespace System {

void PerformanceCounter::start()
{
    start_ = Platform::Os::performanceCounter();
    started_ = true;
}

void PerformanceCounter::stop()
{
    stop_ = Platform::Os::performanceCounter();
    stopped_ = true;
}

double PerformanceCounter::time() const
{
    if (!started_ || !stopped_) {
        Log::error("System::PerformanceCounter::time", "[PerformanceCounter] not started or stoped");
        return 0.0;
    }
    // Multiplying as double before dividing keeps the fraction: 25000 ticks at 10000000 per second
    // give 2.5.
    return static_cast<double>(stop_ - start_) * 1000.0 / static_cast<double>(Platform::Os::performanceFrequency());
}

}  // namespace System
