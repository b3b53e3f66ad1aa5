#pragma once

#include <cstdint>
#include <string>

#include "dialog/DialogTemplate.h"

namespace Platform::Ui {
class Window;
}

namespace Dialog {

class DialogItemInteger;

// Asks for one whole number within a range under a title.
class InputIntegerDialog : public DialogTemplate {
public:
    InputIntegerDialog(const std::wstring& title, const std::wstring& label, std::int32_t value,
                       std::int32_t minimum, std::int32_t maximum);

    // True on OK; the entered number is then `getValue`. Over the main window for a null owner.
    bool show(Platform::Ui::Window* owner = nullptr);
    std::int32_t getValue() const;

private:
    std::wstring title_;
    std::wstring label_;
    DialogItemInteger* value_;
};

}  // namespace Dialog
