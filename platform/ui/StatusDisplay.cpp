#include "platform/ui/StatusDisplay.h"

#include <QGuiApplication>
#include <QWidget>

#include "platform/ui/Window.h"

namespace Platform::Ui {

namespace {

// One override level of our own, so that another override set elsewhere stays.
bool waitShown = false;

}  // namespace

void repaintNow(Window& window)
{
    if (QWidget* widget = window.widget(); widget != nullptr && widget->isVisible()) {
        widget->repaint();
    }
}

void setWaitCursor(bool shown)
{
    if (shown == waitShown || QGuiApplication::instance() == nullptr) {
        return;
    }
    waitShown = shown;
    if (shown) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

bool isWaitCursorShown()
{
    return waitShown;
}

}  // namespace Platform::Ui
