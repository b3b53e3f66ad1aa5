#pragma once

#include <string>
#include <vector>

#include "dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemNameComboBox;

// Asks for a name usable as a file name, offering existing names. The name
// check refuses path separators and points, so a name never leaves the folder
// it is saved in.
class InputNameComboBoxDialog : public DialogTemplate {
public:
    InputNameComboBoxDialog(const wchar_t* label, const std::wstring& text, const std::vector<std::wstring>& choices);

    // True on OK; the entered name is then `getText`.
    bool show();
    const std::wstring& getText() const;

private:
    DialogItemNameComboBox* name_;
};

}  // namespace Dialog
