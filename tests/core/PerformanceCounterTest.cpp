/*
 * Checks what a stopwatch reports when it was not both started and stopped, and how two nested
 * stopwatches compare. Each table case makes its own LogCapture and counter, so neither a logged
 * line nor an earlier start carries over into the next case.
 */
#include "core/PerformanceCounter.h"

#include <gtest/gtest.h>

#include "core/LogCapture.h"

namespace {

constexpr const char* kNotStarted = "ERROR|System::PerformanceCounter::time|[PerformanceCounter] not started or stoped";

TEST(PerformanceCounterTest, ReadingWithoutStartAndStopLogsAndGivesZero)
{
    struct Case {
        const char* name;
        bool start;
        bool stop;
    };
    const Case cases[] = {{"neither", false, false}, {"only start", true, false}, {"only stop", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        System::PerformanceCounter counter;
        if (c.start) {
            counter.start();
        }
        if (c.stop) {
            counter.stop();
        }
        EXPECT_EQ(counter.time(), 0.0);
        EXPECT_EQ(log.count(kNotStarted), 1);
    }
}

TEST(PerformanceCounterTest, AnOuterStopwatchMeasuresAtLeastTheInnerOne)
{
    LogCapture log;
    System::PerformanceCounter outer, inner;
    outer.start();
    inner.start();
    // volatile forces each addition to be carried out; otherwise the loop could be optimized away
    // and leave no time to measure.
    volatile double sink = 0.0;
    for (int i = 0; i < 100000; ++i) {
        sink = sink + i * 0.5;
    }
    // Started last and stopped first, the inner interval lies within the outer one, so the outer
    // reading can't be smaller.
    inner.stop();
    outer.stop();
    EXPECT_GT(inner.time(), 0.0) << "monotonic nanoseconds resolve a loop";
    EXPECT_GE(outer.time(), inner.time());
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
