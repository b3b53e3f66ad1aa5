#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Platform::Ui {
class Window;
}

namespace Dialog {

class DialogItemText;

// Asks for one line of text under a title; an empty text is a valid answer.
class InputStringDialog : public DialogTemplate {
public:
    InputStringDialog(const std::wstring& title, const std::wstring& text);

    // True on OK; the entered text is then `getText`. Over the main window for a null owner.
    bool show(Platform::Ui::Window* owner = nullptr);
    const std::wstring& getText() const;

private:
    std::wstring title_;
    DialogItemText* text_;
};

}  // namespace Dialog
