#include "platform/ui/ToolTip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include "QtApplication.h"
#include "platform/ui/KeyState.h"

// The toolkit's own entry for key events as the window system delivers them.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorepeat = false, ushort count = 1);

namespace {

void moveMouse(QWidget& widget, QPointF global)
{
    QMouseEvent move(QEvent::MouseMove, widget.mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// The toolkit hides a tooltip after a short fade; a hang guard, not a limit.
bool waitHidden()
{
    QElapsedTimer guard;
    guard.start();
    while (QToolTip::isVisible() && guard.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return !QToolTip::isVisible();
}

// A tooltip with no duration stays until the mouse moves, then goes.
TEST(ToolTipTest, WithoutADurationItHidesOnTheNextMouseMove)
{
    TestSupport::ensureQtApplication();
    QWidget widget;
    widget.resize(100, 100);
    widget.show();
    const Platform::Ui::ScreenPoint cursor = Platform::Ui::cursorPosition();
    Platform::Ui::showToolTip(L"情報", {cursor.x, cursor.y + Platform::Ui::cursorHeight()}, -1);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdWString(), L"情報");

    moveMouse(widget, QPointF(cursor.x + 5, cursor.y + 5));
    EXPECT_TRUE(waitHidden());
}

TEST(ToolTipTest, TheCursorHasAHeight)
{
    TestSupport::ensureQtApplication();
    EXPECT_GT(Platform::Ui::cursorHeight(), 0);
}

// The state follows what the window system reported last; without the toolkit nothing is held.
TEST(KeyStateTest, CtrlIsDownBetweenItsPressAndRelease)
{
    EXPECT_FALSE(Platform::Ui::isControlKeyDown());
    TestSupport::ensureQtApplication();
    QWidget widget;
    widget.show();
    QWindow* window = widget.windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Platform::Ui::isControlKeyDown());
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(Platform::Ui::isControlKeyDown());
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(Platform::Ui::isControlKeyDown());
}

}  // namespace
