/*
 * Runs the window's caption-move loop through defaultProc and feeds it made-up mouse and key
 * events. defaultProc blocks until the loop ends, so each case queues its input on a zero timer
 * beforehand and the loop itself delivers it. The window's position before and after then shows
 * whether the move was kept, undone or never made.
 */
#include "platform/ui/MoveLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "QtApplication.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessage.h"

namespace {

// The step counts from the real cursor, which sent events do not move, so steps do not add up:
// {10, 5} followed by {-20, 30} leaves the window at {-20, 30}, not {-10, 35}.
void sendMove(QWidget* widget, QPoint step)
{
    const QPointF global(QCursor::pos() + step);
    QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void sendRelease(QWidget* widget)
{
    // The release carries the real cursor position, not that of the last move, so the first case
    // also shows that a release does not shift the window.
    const QPointF global(QCursor::pos());
    QMouseEvent up(QEvent::MouseButtonRelease, widget->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// The window follows the pointer while the loop runs; the loop returns only when it ends.
TEST(MoveLoopTest, WindowFollowsThePointerUntilTheLoopEnds)
{
    TestSupport::ensureQtApplication();
    struct Case {
        const char* name;
        std::function<void(QWidget*)> input;
        QPoint moved;
    };
    const std::vector<Case> cases = {
        {"release ends it where the pointer left it",
         [](QWidget* w) {
             sendMove(w, {10, 5});
             sendMove(w, {-20, 30});
             sendRelease(w);
         },
         {-20, 30}},
        {"Escape puts the window back",
         [](QWidget* w) {
             sendMove(w, {50, 50});
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &escape);
         },
         {0, 0}},
        {"release without a move leaves it",
         [](QWidget* w) { sendRelease(w); }, {0, 0}},
    };
    for (const Case& c : cases) {
        Platform::Ui::Window window;
        window.setGeometry({100, 80, 200, 150});
        window.show();
        // Handles the events of the showing before the start position is read. The input timer is
        // set only afterwards, or it would fire here, outside the move loop.
        QApplication::processEvents();
        const Platform::Ui::Window::Geometry before = window.geometry();
        bool inputSent = false;
        QTimer::singleShot(0, [&] {
            c.input(window.widget());
            inputSent = true;
        });
        // As the window's own procedure leaves a caption-move command to the default one.
        Platform::Ui::Message command;
        command.type = Platform::Ui::MessageType::SysCommand;
        command.key = Platform::Ui::kSystemCommandCaptionMove;
        EXPECT_TRUE(window.defaultProc(command)) << c.name;
        // Fails if defaultProc came back without running a loop, since the timer would not have
        // fired yet.
        EXPECT_TRUE(inputSent) << c.name;
        const Platform::Ui::Window::Geometry after = window.geometry();
        EXPECT_EQ(after.x - before.x, c.moved.x()) << c.name;
        EXPECT_EQ(after.y - before.y, c.moved.y()) << c.name;
        EXPECT_EQ(after.width, before.width) << c.name;
        // The pointer is the window's own again.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.name;
    }
}

}  // namespace
