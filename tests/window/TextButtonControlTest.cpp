/*
 * Checks where a text button puts its text, how its states are painted, when its click fires and
 * which control gets a wheel turn over it. Painting is compared with a picture drawn here by
 * QPainter, except for the glyphs, whose place is checked by their bounding box. Input comes from
 * the fixture's simulated pointer, and the results are read from a counter and a shared log.
 */
#include "window/widget/TextButtonControl.h"
#include "window/widget/TextButtonWheelControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "media/resource/TextLayout.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

// Notes the wheel turns that reach it.
class WheelProbe final : public Window::WindowControl {
public:
    // The log is kept by reference, so it has to outlive the probe.
    WheelProbe(Window::WindowControlList* list, std::vector<std::string>& log)
        : WindowControl(list, 0, 0, 0, 0), log_(log)
    {
        acceptWheel = 1;
        // This depth puts the probe behind the button, so it gets a turn only when the button
        // declines it.
        depth = 100;
    }
    void procPaint() override {}
    void onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta) override
    {
        log_.push_back("beneath " + std::to_string(delta));
    }

private:
    std::vector<std::string>& log_;
};

using TextButtonControlTest = ServiceWidgetFixture;

// Centring halves the free space in integers, with a floor of 3: (24 - 15) / 2 gives 4, and a text
// 120 wide in 100 would start at -10 but is moved to 3. The drop-down's x is the text height over
// 6, so 30 gives 5, while 15 gives 2 and is raised to 3.
TEST_F(TextButtonControlTest, TextOffsetsByAlignment)
{
    struct Case {
        const char* name;
        std::int32_t alignment, width, height, textWidth, textHeight;
        std::int32_t x, y;
    };
    const std::vector<Case> cases = {
        {"centred", 0, 100, 24, 40, 15, 30, 4},
        {"wider than the button starts at 3", 0, 100, 24, 120, 15, 3, 4},
        {"taller than the button starts at 3", 0, 100, 12, 40, 15, 30, 3},
        {"drop-down: a sixth of the text height, at least 3", 1, 100, 24, 40, 15, 3, 4},
        {"drop-down with a tall text", 1, 100, 40, 40, 30, 5, 5},
        {"ellipsis: centred", 2, 100, 24, 40, 15, 30, 4},
        {"any other: top-left, at least 3", 7, 100, 24, 40, 15, 3, 3},
    };
    for (const Case& c : cases) {
        std::int32_t x = -1;
        std::int32_t y = -1;
        Control::TextButtonControl::textOffset(c.alignment, c.width, c.height, c.textWidth, c.textHeight, x, y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

// The rows also fix which flag wins: pressed and disabled both go before hovered. The text is
// measured with the button's own font, so the expected box follows whatever font is loaded.
TEST_F(TextButtonControlTest, BodyByStateTextInsideItsBoxAndTheDropDownArrow)
{
    struct State {
        const char* name;
        std::int32_t alignment;
        std::uint8_t enabled, dragging, hovered;
        const char* body;
        const char* text;
    };
    const std::vector<State> states = {
        {"normal", 0, 1, 0, 0, "ButtonBody", "Text"},
        {"hovered", 0, 1, 0, 1, "ButtonBodyHover", "Text"},
        {"pressed", 0, 1, 1, 1, "ButtonBodyPress", "Text"},
        {"disabled", 0, 0, 0, 1, "ButtonBodyDisable", "TextDisable"},
        {"drop-down", 1, 1, 0, 0, "ButtonBody", "Text"},
    };
    for (const State& s : states) {
        Control::TextButtonControl button(&list(), 20, 20, 100, 24, s.alignment);
        button.text = L"MMM";
        button.enabled = s.enabled;
        button.dragging = s.dragging;
        button.hovered = s.hovered;
        Resource::TextFormat& format = (*button.Font)[0];
        Resource::TextLayout layout([&format](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
            *made = Resource::TextLayout::create(format, L"MMM", 0);
        });
        const auto tw = static_cast<int>(std::ceil(layout.getSize().width));
        const auto th = static_cast<int>(std::ceil(layout.getSize().height));
        const int x = s.alignment == 1 ? std::max(th / 6, 3) : std::max((100 - tw) / 2, 3);
        const int y = std::max((24 - th) / 2, 3);
        const QRect textBox(20 + x, 20 + y, tw, th);

        const QImage shot = paintAndGrab(button);
        QImage expected(shot.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(kUnderlay));
        {
            // The inner scope ends the painter before the picture is compared.
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(QRect(20, 20, 100, 24), style(s.body));
            painter.fillRect(QRect(20, 20, 100, 2), style("Border"));
            painter.fillRect(QRect(20, 42, 100, 2), style("Border"));
            painter.fillRect(QRect(20, 20, 2, 24), style("Border"));
            painter.fillRect(QRect(118, 20, 2, 24), style("Border"));
            if (s.alignment == 1) {
                // For a text 15 high c is 3: the arrow is 9 wide and 6 high, points down, and its
                // right corner lies 3.75 inside the button's right edge.
                const double c = th / 5.0;
                const double right = 20 + 100 - th / 4.0;
                const double middle = 20 + 12.0;
                QPainterPath arrow;
                arrow.moveTo(right, middle - c);
                arrow.lineTo(right - 3 * c, middle - c);
                arrow.lineTo(right - 1.5 * c, middle + c);
                arrow.closeSubpath();
                painter.fillPath(arrow, style("Text"));
            }
        }
        // The text box is left out because the expected picture has no glyphs; the rest must match
        // with no differing pixel.
        EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 160, 70), textBox), 0) << s.name;
        // The text lies in its laid-out box, from its left end.
        const QRect drawn = boxOf(shot, textBox.adjusted(-4, -4, 4, 4), style(s.text), 30);
        ASSERT_FALSE(drawn.isNull()) << s.name;
        EXPECT_TRUE(textBox.adjusted(-1, -1, 1, 1).contains(drawn)) << s.name;
        EXPECT_LE(drawn.left() - textBox.left(), 2) << s.name;
    }
}

// The callback runs on the press, inside the button; dragging off and releasing outside neither
// takes the click back nor adds another.
TEST_F(TextButtonControlTest, ClickFiresOnThePress)
{
    Control::TextButtonControl button(&list(), 20, 20, 100, 24, 0);
    int clicks = 0;
    button.clickCallback = [&clicks](Control::ButtonControl&) { ++clicks; };
    press(50, 30);
    EXPECT_EQ(clicks, 1);
    move(300, 200);
    release(300, 200);
    EXPECT_EQ(clicks, 1);
}

// The predicate is asked only when there is an action. In the last row it would decline, yet the
// log stays empty: the button keeps the turn. Had it been asked, the probe would have logged it.
TEST_F(TextButtonControlTest, WheelButtonKeepsTheWheelUnlessItsOwnerDeclines)
{
    std::vector<std::string> log;
    WheelProbe beneath(&list(), log);
    Control::TextButtonWheelControl button(&list(), 20, 20, 100, 24, 0);
    struct Case {
        const char* name;
        bool action;
        std::optional<bool> accept;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no action: taken, nothing done", false, std::nullopt, {}},
        {"action", true, std::nullopt, {"button 120"}},
        {"action and a predicate that takes it", true, true, {"button 120"}},
        {"action and a predicate that declines", true, false, {"beneath 120"}},
        {"a predicate alone is not asked", false, false, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        // One button serves all the rows, so the callbacks of the row before have to go.
        button.wheelAction = nullptr;
        button.acceptWheelAction = nullptr;
        if (c.action) {
            button.wheelAction = [&log](Control::TextButtonWheelControl&, std::int32_t delta) {
                log.push_back("button " + std::to_string(delta));
            };
        }
        if (c.accept) {
            button.acceptWheelAction = [answer = *c.accept](Control::TextButtonWheelControl&) { return answer; };
        }
        tick += 10000;
        wheel(50, 30, 120);
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

}  // namespace
