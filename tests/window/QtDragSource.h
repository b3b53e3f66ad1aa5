#pragma once

// The drag source's side, as the toolkit's drag code talks to a window: an
// entry followed by a move at once, moves carrying the last answer, the drop.
// Each step returns what the source is told.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWindow>

namespace TestSupport {

class QtDragSource {
public:
    QtDragSource(QWindow* window, const QMimeData& data) : window_(window), data_(data) {}

    Qt::DropAction moveTo(int x, int y)
    {
        const QPoint at(x, y);
        if (!entered_) {
            entered_ = true;
            last_ = Qt::IgnoreAction;
            QDragEnterEvent enter(at, kOffered, &data_, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window_, &enter);
            if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction) {
                last_ = enter.dropAction();
            }
        }
        QDragMoveEvent move(at, kOffered, &data_, Qt::LeftButton, Qt::NoModifier);
        if (last_ != Qt::IgnoreAction && (kOffered & last_)) {
            move.setDropAction(last_);
            move.accept();
        }
        QApplication::sendEvent(window_, &move);
        last_ = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        return last_;
    }

    Qt::DropAction dropAt(int x, int y)
    {
        QDropEvent drop(QPointF(x, y), kOffered, &data_, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(window_, &event);
    }

private:
    // A file manager offers both; its own choice is moving.
    static constexpr Qt::DropActions kOffered = Qt::CopyAction | Qt::MoveAction;
    QWindow* window_;
    const QMimeData& data_;
    bool entered_ = false;
    Qt::DropAction last_ = Qt::IgnoreAction;
};

}  // namespace TestSupport
