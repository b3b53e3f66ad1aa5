/*
 * Two forms of the same shape, each with a name box and a label box that the constructor creates,
 * `show` runs and the getters read. They differ only in the label box: the second uses the one
 * that accepts sub-folders. The boxes exist from construction on, so a caller can fill their
 * choices before `show`.
 */
#include "dialog/InputNameLabelDialog.h"

#include "dialog/DialogItemComboBox.h"

namespace Dialog {

InputNameLabelDialog::InputNameLabelDialog(const std::wstring& title, const wchar_t* nameLabel,
                                           const std::wstring& name, const std::wstring& label)
    : nameBox(addNameComboBox(nameLabel, name)), labelBox(addLabelComboBox(label)), title_(title)
{
    this->title = title_.c_str();
}

bool InputNameLabelDialog::show()
{
    return create(0);
}

const std::wstring& InputNameLabelDialog::getName() const
{
    // Refers to the box's own text, so copy it if it must outlive the dialog.
    return nameBox->text;
}

const std::wstring& InputNameLabelDialog::getLabel() const
{
    return labelBox->text;
}

InputNameLabelFolderDialog::InputNameLabelFolderDialog(const std::wstring& title, const wchar_t* nameLabel,
                                                       const std::wstring& name, const std::wstring& label)
    : nameBox(addNameComboBox(nameLabel, name)), labelBox(addLabelFolderComboBox(label)), title_(title)
{
    this->title = title_.c_str();
}

bool InputNameLabelFolderDialog::show()
{
    return create(0);
}

const std::wstring& InputNameLabelFolderDialog::getName() const
{
    return nameBox->text;
}

const std::wstring& InputNameLabelFolderDialog::getLabel() const
{
    return labelBox->text;
}

}  // namespace Dialog
