#include "dialog/InputNameComboBoxDialog.h"

#include "dialog/DialogItemComboBox.h"

namespace Dialog {

InputNameComboBoxDialog::InputNameComboBoxDialog(const wchar_t* label, const std::wstring& text,
                                                 const std::vector<std::wstring>& choices)
    : name_(addNameComboBox(label, text))
{
    name_->choices = choices;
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
