/*
 * Reads the Ctrl state through the toolkit; without an application object the key counts as up.
 */
#include "platform/ui/KeyState.h"

#include <QGuiApplication>

namespace Platform::Ui {

bool isControlKeyDown()
{
    if (QGuiApplication::instance() == nullptr) {
        return false;
    }
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

}  // namespace Platform::Ui
