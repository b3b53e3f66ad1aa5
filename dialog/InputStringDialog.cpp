/*
 * Wraps a single text item: the constructor adds it with the starting text, `show` runs the form
 * and `getText` reads the item.
 */
#include "dialog/InputStringDialog.h"

#include "dialog/DialogItemText.h"

namespace Dialog {

InputStringDialog::InputStringDialog(const std::wstring& title, const std::wstring& text)
    : title_(title), text_(addText(text, false))
{
    this->title = title_.c_str();
}

bool InputStringDialog::show(Platform::Ui::Window* owner)
{
    return create(0, owner);
}

const std::wstring& InputStringDialog::getText() const
{
    return text_->text;
}

}  // namespace Dialog
