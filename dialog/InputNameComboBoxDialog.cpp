#include "dialog/InputNameComboBoxDialog.h"

#include "dialog/DialogItemComboBox.h"

namespace Dialog {

InputNameComboBoxDialog::InputNameComboBoxDialog(const wchar_t* label, const std::wstring& text,
                                                 const std::vector<std::wstring>& choices)
    : name_(addNameComboBox(label, text))
{
    name_->choices = choices;
    // OK stores the name and キャンセル leaves it, as in every dialog that asks before it writes.
    buttonMode = 1;
}

bool InputNameComboBoxDialog::show()
{
    return create(0);
}

const std::wstring& InputNameComboBoxDialog::getText() const
{
    return name_->text;
}

}  // namespace Dialog
