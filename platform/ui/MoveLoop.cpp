/*
 * Drags a window with the mouse inside a nested event loop, so runMoveLoop does not return until
 * the drag is over. MoveFilter sits on the application object, where it sees events before their
 * receivers do, moves the widget and quits the loop. Grab and filter must be in place before the
 * loop runs and are undone after it.
 */
#include "platform/ui/MoveLoop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

// Takes every pointer and key event of the program while the window is moved.
class MoveFilter final : public QObject {
public:
    // Pointer and window position are taken here, so build the filter just as the drag starts.
    MoveFilter(QWidget& widget, QEventLoop& loop)
        : widget_(&widget), loop_(loop), start_(QCursor::pos()), origin_(widget.pos())
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            if (widget_ != nullptr) {
                // Measured from the start, so rounding does not add up: origin x 100, start 300,
                // now 310 moves it to 110.
                const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                widget_->move(origin_ + (now - start_));
            }
            return true;
        case QEvent::MouseButtonRelease:
            loop_.quit();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                if (widget_ != nullptr) {
                    widget_->move(origin_);
                }
                loop_.quit();
            }
            return true;
        case QEvent::UngrabMouse:
            // Another window took the pointer: nothing would end the loop.
            loop_.quit();
            return false;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> widget_;
    QEventLoop& loop_;
    QPoint start_;
    QPoint origin_;
};

}  // namespace

void runMoveLoop(Window& window)
{
    QWidget* widget = window.widget();
    if (widget == nullptr || QCoreApplication::instance() == nullptr) {
        return;
    }
    QEventLoop loop;
    MoveFilter filter(*widget, loop);
    // Events run inside the loop may destroy the window; this pointer then reads null and no
    // release is tried.
    QPointer<QWidget> held(widget);
    held->grabMouse();
    QCoreApplication::instance()->installEventFilter(&filter);
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(&filter);
    if (held != nullptr) {
        held->releaseMouse();
    }
}

}  // namespace Platform::Ui
