/*
 * Routes a window's messages to a procedure through a filter owned by the object. The filter's
 * callback holds this, so the object must keep its address while registered.
 */
#include "dialog/Subclass.h"

#include "core/Exception.h"

namespace Window {

Subclass::~Subclass()
{
    removeProc();
}

void Subclass::registerProc(QWidget* window, Proc procedure)
{
    if (window == nullptr) {
        throw System::makeException("Window::Subclass::registerProc", "Platform::Ui::ControlMessageFilter() failed.");
    }
    // An object serves one window at a time; registering again drops the earlier filter first.
    removeProc();
    filter_ = std::make_unique<Platform::Ui::ControlMessageFilter>(
        window, [this, window](const Platform::Ui::DialogMessage& message) { return dispatch(window, message); });
    proc = std::move(procedure);
    hwnd = window;
}

void Subclass::removeProc()
{
    filter_.reset();
    hwnd = nullptr;
}

bool Subclass::dispatch(QWidget* window, const Platform::Ui::DialogMessage& message)
{
    // The procedure may destroy this subclass's filter; it runs from a copy.
    const Proc procedure = proc;
    // Detached before the procedure runs, which therefore sees hwnd as null and must use its
    // window argument.
    if (message.message == Platform::Ui::kWmDestroy) {
        removeProc();
    }
    return procedure && procedure(*this, window, message);
}

}  // namespace Window
