/*
 * Builds one number row per value, runs the dialog and copies the results back by index after OK.
 */
#include "dialog/MovementSettingDialog.h"

#include <cstddef>

#include "dialog/DialogItemNumber.h"

namespace Dialog {

bool MovementSettingDialog::show(Platform::Ui::Window* owner, std::vector<std::wstring>& names,
                                 std::vector<double>& values)
{
    const bool named = names.size() == values.size();
    std::vector<DialogItemNumber*> rows;
    for (std::size_t i = 0; i < values.size(); ++i) {
        rows.push_back(addNumber(named ? names[i].c_str() : L"設定値", values[i], -2147483648.0, 2147483647.0));
    }
    // Several rows open at the pointer and Enter accepts after every row's check.
    buttonMode = 2;
    const bool accepted = create(0, owner);
    if (accepted) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = rows[i]->value;
        }
    }
    // Cleared only after the dialog has ended, because the rows were created with pointers into
    // these strings.
    names.clear();
    return accepted;
}

}  // namespace Dialog
