/*
 * Checks the rectangle that a box and four fractions produce, how mouse input passes through a
 * LayoutControl to other controls, and what a RectControl paints. The controls sit on the
 * fixture's list or inside a parent control, and the fixture's helpers send the input and grab the
 * picture. Input is checked through a log that the probes share, painting against an image drawn
 * separately with QPainter.
 */
#include "window/widget/LayoutControl.h"
#include "window/widget/RectControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "media/RenderTargetWindow.h"

#include <QPainter>

namespace layout_control_test {

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;
using Window::WindowRect;

std::string show(const WindowRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

// Notes the input it receives.
class Probe final : public Window::WindowControl {
public:
    Probe(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
          std::vector<std::string>& log, std::string name)
        : WindowControl(list, x, y, w, h), log_(log), name_(std::move(name))
    {
        acceptWheel = 1;
    }
    Probe(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
          std::vector<std::string>& log, std::string name)
        : WindowControl(parent, x, y, w, h), log_(log), name_(std::move(name))
    {
        acceptWheel = 1;
    }
    void procPaint() override {}
    void onLButtonDown(std::int32_t, std::int32_t) override { log_.push_back(name_ + ":click"); }
    void onMouseWheel(std::int32_t, std::int32_t, std::int32_t) override { log_.push_back(name_ + ":wheel"); }

private:
    // Shared by the probes of a test, so it keeps the order of events across controls; it must
    // outlive them.
    std::vector<std::string>& log_;
    std::string name_;
};

using LayoutControlTest = ServiceWidgetFixture;

TEST_F(LayoutControlTest, FractionsPlaceTheRectangleInsideTheBox)
{
    // In the second case half of 101 is 50.5, cut to 50, so x is 10 + 50 = 60 and the width 101 -
    // 50 = 51. In the fourth, x = -101 becomes 480 - 101 = 379, plus 50 gives 429, and the height
    // of 0 stretches to 300. In the fifth, the width is 480 - 10 - 10 = 460, of which half is 230.
    struct Case {
        const char* name;
        std::int32_t x, y, w, h;
        float left, top, right, bottom;
        WindowRect expected;
    };
    // The list covers (0, 0, 480, 300).
    const std::vector<Case> cases = {
        {"whole box, as every owner uses it", 10, 20, 101, 40, 0.0f, 0.0f, 1.0f, 1.0f, {10, 20, 101, 40}},
        {"left half cut off: 50 pixels in, to the right edge", 10, 20, 101, 40, 0.5f, 0.0f, 1.0f, 1.0f,
         {60, 20, 51, 40}},
        {"products truncated toward zero", 0, 0, 99, 99, 0.25f, 0.5f, 0.75f, 1.0f, {24, 49, 50, 50}},
        {"negative x counts from the right edge", -101, 0, 101, 0, 0.5f, 0.0f, 1.0f, 1.0f, {429, 0, 51, 300}},
        {"stretched less its size", 10, 10, -10, -10, 0.0f, 0.0f, 0.5f, 0.5f, {10, 10, 230, 140}},
        {"a box ending before its start is empty", 300, 0, -400, 10, 0.5f, 0.0f, 1.0f, 1.0f, {300, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        Control::LayoutControl box(&list(), c.x, c.y, c.w, c.h);
        box.leftFraction = c.left;
        box.topFraction = c.top;
        box.rightFraction = c.right;
        box.bottomFraction = c.bottom;
        // The fractions are set after construction, so the rectangles are worked out again before
        // fullRect is read.
        list().updateRect();
        EXPECT_EQ(show(box.fullRect), show(c.expected)) << c.name;
    }
}

TEST_F(LayoutControlTest, NeverTakesInputButItsControlsDo)
{
    std::vector<std::string> log;
    Probe below(&list(), 0, 0, 200, 100, log, "below");
    Control::LayoutControl box(&list(), 0, 0, 200, 100);
    Probe inner(&box, 100, 0, 100, 100, log, "inner");
    const auto& registered = cursor().getMouseList();
    // The box lies over the lower probe but must not be a mouse target itself, or it would take
    // the click at (50, 50).
    EXPECT_EQ(std::count(registered.begin(), registered.end(), &box), 0);

    click(50, 50);
    wheel(50, 50, 120);
    // Past the wheel's latch on the first target.
    tick += 10000;
    move(150, 50);
    click(150, 50);
    wheel(150, 50, 120);
    // Both points lie inside the lower probe, so the exact list also shows that the inner probe
    // keeps the second click and wheel turn from it.
    EXPECT_EQ(log, (std::vector<std::string>{"below:click", "below:wheel", "inner:click", "inner:wheel"}));
}

using RectControlTest = ServiceWidgetFixture;

TEST_F(RectControlTest, WithoutBrushOrCallbackDrawsNothing)
{
    Control::RectControl plain(&list(), 20, 20, 60, 30, nullptr);
    const QImage shot = paintAndGrab(plain);
    QImage expected(shot.size(), QImage::Format_ARGB32);
    expected.fill(QColor::fromRgba(kUnderlay));
    EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 120, 80)), 0);
}

TEST_F(RectControlTest, FillsThenLetsTheOwnerDrawInItsCoordinatesAndClip)
{
    // The parent clips: the rectangle reaches 20 pixels beyond it.
    Control::LayoutControl parent(&list(), 20, 20, 100, 50);
    Control::RectControl area(&parent, 40, 10, 80, 60, &service().brushes.buttonBody);
    int calls = 0;
    area.paintCallback = [&calls](Control::RectControl& self) {
        ++calls;
        // A mark at the control's own corner, and one reaching past the clip.
        self.fillRectangle(0.0f, 0.0f, 10.0f, 10.0f, self.brushes->text.createResource());
        // The arguments are edges, not a size: on the picture this spans x 110 to 150, and the
        // clip at 120 leaves 10 pixels of it.
        self.fillRectangle(50.0f, 20.0f, 90.0f, 30.0f, self.brushes->text.createResource());
    };
    const QImage shot = paintAndGrab(area);
    EXPECT_EQ(calls, 1);

    QImage expected(shot.size(), QImage::Format_ARGB32);
    expected.fill(QColor::fromRgba(kUnderlay));
    {
        // The inner scope ends the painter before the image is compared.
        QPainter painter(&expected);
        // Full (60, 30, 80, 60), clipped to the parent's (20, 20, 100, 50): (60, 30, 60, 40).
        painter.setClipRect(QRect(60, 30, 60, 40));
        painter.fillRect(QRect(60, 30, 80, 60), style("ButtonBody"));
        painter.fillRect(QRect(60, 30, 10, 10), style("Text"));
        painter.fillRect(QRect(110, 50, 40, 10), style("Text"));
    }
    // The compared area is larger than the clip, so paint that escapes it counts as a mismatch.
    EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 200, 120)), 0);
}

}  // namespace

}  // namespace layout_control_test
