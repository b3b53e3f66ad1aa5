#pragma once

#include <functional>
#include <memory>

#include "platform/ui/dialog/DialogControl.h"

class QWidget;

namespace Window {

// Puts a procedure in front of a control's own handling: every message of the
// control reaches it first. It removes itself when the control is destroyed.
class Subclass {
public:
    // True consumes the message; false lets the control handle it.
    using Proc = std::function<bool(Subclass& subclass, QWidget* window, const Platform::Ui::DialogMessage& message)>;

    Subclass() = default;
    ~Subclass();
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;

    void registerProc(QWidget* window, Proc procedure);
    void removeProc();

    Proc proc;
    // Null when not attached.
    QWidget* hwnd = nullptr;

private:
    bool dispatch(QWidget* window, const Platform::Ui::DialogMessage& message);

    std::unique_ptr<Platform::Ui::ControlMessageFilter> filter_;
};

}  // namespace Window
