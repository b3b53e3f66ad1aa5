/*
 * Sends synthetic wheel and right-button mouse events to the timeline panel and checks the zoom,
 * first frame, first layer and layer height that result. One table holds the cases, and a single
 * loop sets the start state, sends the input at a point counted from the strip's corner and reads
 * the view back. The same panel serves the whole table, so each round writes the view state again
 * before its input and clears the noted modifier keys at its end.
 */
#include "TimelineFixture.h"

#include <QWheelEvent>

#include <string>
#include <vector>

namespace TimelineTest {
namespace {

// The wheel and the right-button drags over the real dispatcher: they change the view only.
class TimelineWheelTest : public TimelineFixture {
protected:
    TimelineWheelTest()
    {
        // Room to scroll: frames up to 200000, layers up to 40.
        buildScene("L0: 0-200000 | L40: 0-10");
        makePanel();
    }

    void wheel(int x, int y, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWidget* widget = System::Singleton<Window::WindowService>::getInstance()->getMainWindow()->widget();
        // The given y counts from the top of the client area, but the event needs widget
        // coordinates. The widget is taller than its client area by what lies above it, so that
        // difference is added.
        const QPointF local(x, y + widget->height() -
                                  System::Singleton<Window::WindowService>::getInstance()->getMainWindow()->clientHeight());
        // Only the vertical angle delta is filled in; the pixel delta stays empty. Qt counts 120
        // for one notch, positive when the wheel turns away from the user.
        QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // Delivery is synchronous, so the event can live on the stack and the caller may read the
        // view at once.
        QApplication::sendEvent(widget, &event);
    }
    // A right-button drag from the window point by (dx, dy) in steps.
    void rightDrag(int x, int y, int dx, int dy, Qt::KeyboardModifiers modifiers)
    {
        move(x, y, modifiers);
        mouse(QEvent::MouseButtonPress, x, y, modifiers, Qt::RightButton);
        // Multiplying before dividing makes the fourth step land exactly on the full displacement:
        // dx = -50 gives -12, -25, -37 and -50.
        for (int step = 1; step <= 4; ++step) {
            mouse(QEvent::MouseMove, x + dx * step / 4, y + dy * step / 4, modifiers, Qt::RightButton);
        }
        mouse(QEvent::MouseButtonRelease, x + dx, y + dy, modifiers, Qt::RightButton);
    }
};

TEST_F(TimelineWheelTest, WheelAndRightDragsChangeTheView)
{
    // Both drags run the same code below; a header drag differs only by its negative x, which puts
    // the pointer left of the strip.
    enum class Input { Wheel, Drag, HeaderDrag };
    struct Case {
        const char* name;
        Input input;
        Qt::KeyboardModifiers keys;
        // Start: zoom, first frame, first layer, cursor frame, "LayerWheelMode", "ZoomFrameByCursorFrame".
        int zoom, first, layer, cursor, layerWheel, zoomByCursor;
        // The pointer in strip pixels; the wheel delta or the drag's displacement.
        int x, y, delta, dx, dy;
        // The view after.
        int zoomAfter, firstAfter, layerAfter, heightAfter;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    // A zoom of 10000 is one pixel a frame, so 100 pixels are 100 frames, at 2000 they are 500 and
    // at 100000 they are 10. Zooming to 15000 around cursor frame 300 keeps it at pixel 300, which
    // is now 200 frames from the left, so the first frame becomes 100. With the pointer at pixel
    // 200 as the anchor, 200 - 200 / 1.5 rounds to 67. A pan of -60 pixels over layers 30 high
    // moves two layers.
    const std::vector<Case> cases = {
        {"a notch toward the user: 100 pixels later", Input::Wheel, none, 10000, 0, 0, 0, 0, 1,
         100, 60, -120, 0, 0, 10000, 100, 0, 30},
        {"100 pixels at a fifth of a pixel a frame", Input::Wheel, none, 2000, 0, 0, 0, 0, 1,
         100, 60, -120, 0, 0, 2000, 500, 0, 30},
        {"100 pixels at ten pixels a frame", Input::Wheel, none, 100000, 0, 0, 0, 0, 1,
         100, 60, -120, 0, 0, 100000, 10, 0, 30},
        {"away from the user stops at frame 0", Input::Wheel, none, 10000, 50, 0, 0, 0, 1,
         100, 60, 120, 0, 0, 10000, 0, 0, 30},
        {"Alt scrolls layers", Input::Wheel, alt, 10000, 0, 0, 0, 0, 1,
         100, 60, -120, 0, 0, 10000, 0, 1, 30},
        {"layer wheel mode scrolls layers, up", Input::Wheel, none, 10000, 0, 3, 0, 1, 1,
         100, 60, 120, 0, 0, 10000, 0, 2, 30},
        {"layer wheel mode with Alt scrolls frames", Input::Wheel, alt, 10000, 0, 3, 0, 1, 1,
         100, 60, -120, 0, 0, 10000, 100, 3, 30},
        {"Ctrl steps the zoom up around the cursor frame", Input::Wheel, ctrl, 10000, 0, 0, 300, 0, 1,
         100, 60, 120, 0, 0, 15000, 100, 0, 30},
        {"Ctrl steps the zoom down around the cursor frame", Input::Wheel, ctrl, 10000, 1000, 0, 1300, 0, 1,
         100, 60, -120, 0, 0, 7500, 900, 0, 30},
        {"Ctrl between two steps counts as the lower one", Input::Wheel, ctrl, 12000, 0, 0, 0, 0, 1,
         100, 60, 120, 0, 0, 15000, 0, 0, 30},
        {"Ctrl keeps the frame under the pointer when the cursor is not the anchor", Input::Wheel, ctrl,
         10000, 0, 0, 600, 0, 0, 200, 60, 120, 0, 0, 15000, 67, 0, 30},
        {"a pan drags the view against the pointer", Input::Drag, none, 10000, 1000, 10, 0, 0, 1,
         300, 100, 0, -50, -60, 10000, 1050, 12, 30},
        {"a pan at a fifth of a pixel a frame", Input::Drag, none, 2000, 1000, 10, 0, 0, 1,
         300, 100, 0, -50, 0, 2000, 1250, 10, 30},
        {"a pan stops at frame 0 and layer 0", Input::Drag, none, 10000, 10, 1, 0, 0, 1,
         300, 100, 0, 50, 90, 10000, 0, 0, 30},
        {"Ctrl drags the zoom in to the right, the first frame kept", Input::Drag, ctrl, 10000, 500, 0, 0, 0, 1,
         100, 100, 0, 100, 0, 20000, 500, 0, 30},
        {"Ctrl drags the zoom out to the left", Input::Drag, ctrl, 10000, 500, 0, 0, 0, 1,
         200, 100, 0, -100, 0, 5000, 500, 0, 30},
        {"the zoom stops at 100000", Input::Drag, ctrl, 60000, 0, 0, 0, 0, 1,
         100, 100, 0, 100, 0, 100000, 0, 0, 30},
        {"Ctrl in the header drags the layer height taller", Input::HeaderDrag, ctrl, 10000, 0, 0, 0, 0, 1,
         -50, 90, 0, 0, 30, 10000, 0, 0, 40},
        {"the layer height stops at the menu's largest", Input::HeaderDrag, ctrl, 10000, 0, 0, 0, 0, 1,
         -50, 90, 0, 0, 90, 10000, 0, 0, 44},
        {"and at its smallest", Input::HeaderDrag, ctrl, 10000, 0, 0, 0, 0, 1,
         -50, 90, 0, 0, -60, 10000, 0, 0, 22},
        {"without Ctrl the header pans", Input::HeaderDrag, none, 10000, 0, 5, 0, 0, 1,
         -50, 90, 0, 0, -60, 10000, 0, 7, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel().setLayerHeight(30);
        panel().layerWheelMode = c.layerWheel;
        panel().zoomFrameByCursorFrame = c.zoomByCursor;
        // The scroll is set after the zoom, so the case's own first frame stands whatever the zoom
        // change did to it.
        panel().setZoom(c.zoom, 0, true);
        panel().setScroll(c.layer, c.first);
        scene().view.cursorFrame = c.cursor;
        // A start value that the panel clamped or altered would make the results below
        // meaningless, so these checks end the test.
        ASSERT_EQ(panel().getZoom(), c.zoom);
        ASSERT_EQ(panel().getFirstFrame(), c.first);
        ASSERT_EQ(panel().getFirstLayer(), c.layer);
        const int x = strip().fullRect.x + c.x;
        const int y = strip().fullRect.y + c.y;
        switch (c.input) {
        case Input::Wheel:
            wheel(x, y, c.delta, c.keys);
            break;
        case Input::Drag:
        case Input::HeaderDrag:
            rightDrag(x, y, c.dx, c.dy, c.keys);
            break;
        }
        EXPECT_EQ(panel().getZoom(), c.zoomAfter);
        EXPECT_EQ(panel().getFirstFrame(), c.firstAfter);
        EXPECT_EQ(panel().getFirstLayer(), c.layerAfter);
        EXPECT_EQ(panel().getLayerHeight(), c.heightAfter);
        // The release must end the drag, and a wheel turn must not begin one.
        EXPECT_EQ(strip().getViewDrag(), Component::EditLayerObjectControl::ViewDrag::None);
        // Without this a case's Ctrl or Alt could still count as held in the next one.
        Platform::Ui::noteKeyModifiers(false, false, false);
    }
}

}  // namespace
}  // namespace TimelineTest
