#pragma once

// A caption drag as the toolkit delivers it to a window's move loop.

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace WidgetTest {

// Queued before the press that starts the loop: the pointer moves by the step from where it
// is, with the left button held, then the button is released.
inline void queueCaptionDrag(QWidget& widget, QPoint step)
{
    QTimer::singleShot(0, [target = &widget, step] {
        const QPoint global = QCursor::pos() + step;
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QMouseEvent drag(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drag);
        QMouseEvent up(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    });
}

}  // namespace WidgetTest
