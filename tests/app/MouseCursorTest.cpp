#include "app/Hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/TimelineFixture.h"
#include "window/WindowFloating.h"

namespace {

// A target that only notes which press it heard.
class PressLog : public Window::WindowMouse {
public:
    PressLog(Platform::Ui::Window* window, Window::WindowRect place)
        : Window::WindowMouse(window, &area, 100), area(place)
    {
        acceptRightButton = 1;
    }
    void onLButtonDown(std::int32_t, std::int32_t) override { pressed += "left"; }
    void onRButtonDown(std::int32_t, std::int32_t) override { pressed += "right"; }

    Window::WindowRect area;
    std::string pressed;
};

// Alt + left press in the three "AltLeftClickToRightClick" modes, with the dispatcher's timeline
// test filled as the program fills it: over the timeline panel, docked in the left half of the
// main window or floating, and over a target elsewhere.
class MouseCursorTest : public TimelineTest::TimelineFixture {
protected:
    void placeTimeline(bool floating)
    {
        System::IniFile& store = *Setting::getUserSettingStore();
        for (const auto& [key, value] : {std::pair{"area", "0"}, {"right", "0.5"}, {"floating", floating ? "1" : "0"},
                                         {"x", "40"}, {"y", "40"}, {"w", "500"}, {"h", "300"}}) {
            store.getValue("Window.edit", key).text = value;
        }
        buildScene("L0: 0-99 | L40: 0-10");
        makePanel();
        if (floating) {
            // Offscreen the floating window is never shown, so the size message that lays the panel
            // out on showing is sent here as the platform sends it.
            Platform::Ui::Message size;
            size.type = Platform::Ui::MessageType::Size;
            size.width = panel().window->clientWidth();
            size.height = panel().window->clientHeight();
            panel().window->sendMessage(size);
            ASSERT_EQ(panel().rectangle.width, 500);
        }
        App::fillMouseCursor(cursor());
    }
};

TEST_F(MouseCursorTest, AltLeftPressCountsAsRightWhereTheModeSays)
{
    struct Case {
        const char* name;
        int mode;
        bool floating;
        bool overTimeline;
        bool right;
    };
    const std::vector<Case> cases = {
        {"0 leaves the timeline's left press", 0, false, true, false},
        {"0 leaves a left press elsewhere", 0, false, false, false},
        {"1 turns it on the timeline", 1, false, true, true},
        {"1 turns it elsewhere", 1, false, false, true},
        {"2 turns it on the timeline", 2, false, true, true},
        {"2 leaves it elsewhere", 2, false, false, false},
        {"2 turns it on a floating timeline", 2, true, true, true},
        {"2 leaves it in the main window under the floating timeline's place", 2, true, false, false},
        {"0 leaves a floating timeline's left press", 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeTimeline(c.floating);
        ASSERT_EQ(panel().isFloating(), c.floating);
        ASSERT_NE(cursor().timelineContains, nullptr);
        edit().settings.altLeftClickToRightClick = c.mode;
        panel().setLayerHeight(30);
        panel().setZoom(10000, 0, true);
        panel().setScroll(0, 0);
        Platform::Ui::Window* mainWindow = System::Singleton<Window::WindowService>::getInstance()->getMainWindow();
        // Elsewhere: the main window's right half, or, with the timeline floating, where the strip's
        // point would be in the main window.
        const int x = stripX(10);
        const int y = rowY(0);
        PressLog other(mainWindow, c.floating ? Window::WindowRect{x - 20, y - 20, 40, 40}
                                              : Window::WindowRect{panel().rectangle.x + panel().rectangle.width + 10,
                                                                   0, 200, 200});
        if (c.overTimeline) {
            inputWindow = panel().window;
            // An upward drag to the right from the clip's bar.
            press(x, y, Qt::AltModifier);
            for (int step = 1; step <= 4; ++step) {
                mouse(QEvent::MouseMove, x + 10 * step, y - 15 * step, Qt::AltModifier);
            }
            release(x + 40, y - 60, Qt::AltModifier);
            const auto clip = objectAt(0, 0);
            if (c.right) {
                // The view pans against the pointer; the clip stays.
                EXPECT_EQ(panel().getFirstLayer(), 2);
                ASSERT_NE(clip, nullptr);
                EXPECT_EQ(clip->frame.start, 0);
            } else {
                // A left press with Alt on a bar only waits for a double click: nothing moves.
                EXPECT_EQ(panel().getFirstLayer(), 0);
                ASSERT_NE(clip, nullptr);
                EXPECT_EQ(clip->frame.start, 0);
            }
        } else {
            inputWindow = mainWindow;
            const int px = other.area.x + other.area.width / 2;
            const int py = other.area.y + other.area.height / 2;
            press(px, py, Qt::AltModifier);
            release(px, py, Qt::AltModifier);
            EXPECT_EQ(other.pressed, c.right ? "right" : "left");
        }
        inputWindow = nullptr;
        timeline.reset();
        scene().view.selection.objects.clear();
        scene().layers.clear();
        cursor().timelineContains = nullptr;
    }
}

}  // namespace
