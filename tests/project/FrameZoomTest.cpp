/*
 * Checks how a zoom value steps along a fixed ladder, which index a value maps to, and how an
 * update function clamps what a FrameZoom holds.
 */
#include "project/FrameZoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Edit::FrameZoom;

TEST(FrameZoom, StepZoom)
{
    struct Case {
        std::int32_t value;
        std::int32_t steps;
        std::int32_t want;
    };
    // A value between two rungs counts as the lower one: 12000 acts as 10000, so one step up gives
    // 15000, zero steps snap to 10000 and one step down gives 7500.
    const std::vector<Case> cases = {
        {10000, 1, 15000}, {12000, 1, 15000}, {12000, 0, 10000}, {12000, -1, 7500},
        {100000, 5, 100000}, {20, -1, 20}, {20, 1, 30}, {10000, -100, 20}, {150000, -1, 100000},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.value);
        FrameZoom zoom(item.value);
        const FrameZoom stepped = zoom.getStepZoom(item.steps);
        EXPECT_EQ(stepped.getValue(), item.want);
    }
}

TEST(FrameZoom, IndexAndNormaliser)
{
    EXPECT_EQ(FrameZoom(20).getZoomIndex(), 0u);
    EXPECT_EQ(FrameZoom(12000).getZoomIndex(), 20u);
    EXPECT_EQ(FrameZoom(100001).getZoomIndex(), 27u);

    FrameZoom zoom(5);
    // Setting the function is enough to bring the held 5 up to 20; no setValue call is needed in
    // between.
    zoom.setUpdateFunction(&FrameZoom::clampValue);
    EXPECT_EQ(zoom.getValue(), 20);
    zoom.setValue(1000000);
    EXPECT_EQ(zoom.getValue(), 100000);
    // A stepped record clamps as the scene's does.
    FrameZoom stepped = FrameZoom(10000).getStepZoom(0);
    stepped.setValue(1);
    EXPECT_EQ(stepped.getValue(), 20);
}

}  // namespace
