/*
 * Wraps a single integer item: the constructor adds it, `show` runs the form and `getValue` reads
 * the item afterwards.
 */
#include "dialog/InputIntegerDialog.h"

#include "dialog/DialogItemNumber.h"

namespace Dialog {

InputIntegerDialog::InputIntegerDialog(const std::wstring& title, const std::wstring& label, std::int32_t value,
                                       std::int32_t minimum, std::int32_t maximum)
    : title_(title), label_(label), value_(nullptr)
{
    this->title = title_.c_str();
    // The label comes from the member copy, which lasts as long as the dialog.
    value_ = addInteger(label_.c_str(), value, minimum, maximum);
}

bool InputIntegerDialog::show(Platform::Ui::Window* owner)
{
    return create(0, owner);
}

std::int32_t InputIntegerDialog::getValue() const
{
    return value_->value;
}

}  // namespace Dialog
