/*
 * Finds the widget or top-level window behind its argument and returns its winId, which creates
 * the native window if there is none yet; null gives 0.
 */
#include "platform/ui/NativeWindow.h"

#include <QWidget>

#include "platform/ui/Window.h"

namespace Platform::Ui {

std::uint64_t nativeWindowId(const Window* window)
{
    QWidget* widget = window != nullptr ? window->widget() : nullptr;
    return widget != nullptr ? static_cast<std::uint64_t>(widget->winId()) : 0;
}

std::uint64_t dialogWindowId(QWidget* control)
{
    QWidget* window = control != nullptr ? control->window() : nullptr;
    return window != nullptr ? static_cast<std::uint64_t>(window->winId()) : 0;
}

}  // namespace Platform::Ui
