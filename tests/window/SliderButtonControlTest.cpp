/*
 * Drags a slider button with a simulated pointer and checks its value, cursor shape and tool tip.
 * The control turns the pointer's path into a start value and a delta for setDragValue, and shows
 * getDragText as the tip.
 */
#include "window/widget/SliderButtonControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "window/ToolTips.h"

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

// A volume-like button of 0 to 100.
class VolumeButton final : public Component::SliderButtonControl {
public:
    using SliderButtonControl::SliderButtonControl;
    std::int32_t getDragValue() override { return value; }
    std::wstring getDragText() override { return std::to_wstring(value) + L"%"; }
    // The start is the value at the press, not the current one, so a clamped move does not shift
    // the moves after it.
    void setDragValue(std::int32_t start, std::int32_t delta) override { value = std::clamp(start + delta, 0, 100); }
    std::int32_t value = 50;
};

class SliderButtonControlTest : public ServiceWidgetFixture {
public:
    void TearDown() override
    {
        Window::ToolTips::reset();
        ServiceWidgetFixture::TearDown();
    }
};

TEST_F(SliderButtonControlTest, RisesByOnePerTwoPixelsDraggedUp)
{
    VolumeButton button(&list(), 10, 100, 24, 24);
    press(20, 110);
    EXPECT_TRUE(button.dragging);
    EXPECT_EQ(cursor().getCursor(), Window::CursorShape::SplitNS);
    EXPECT_EQ(Window::ToolTips::getText(), L"50%");
    struct Step {
        int y;
        std::int32_t value;
    };
    // dy / 2 truncated toward zero: 1 pixel is nothing either way.
    const std::vector<Step> steps = {{105, 52}, {104, 53}, {109, 50}, {111, 50}, {113, 49}, {0, 100}, {400, 0}};
    tick += 1000;
    // Counted from 50 at y 110: y 0 adds 55 and is held at 100, and y 400 takes off 145 and is
    // held at 0.
    for (const Step& s : steps) {
        move(20, s.y);
        EXPECT_EQ(button.value, s.value) << "at y " << s.y;
        EXPECT_EQ(Window::ToolTips::getText(), std::to_wstring(s.value) + L"%");
    }
    release(20, 400);
    EXPECT_FALSE(button.dragging);
}

}  // namespace
