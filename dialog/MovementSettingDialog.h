#pragma once

#include <string>
#include <vector>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The numeric settings of a movement mode, one row per value. The caller sets
// the title to the movement's name.
class MovementSettingDialog : public DialogTemplate {
public:
    // Rows take the names only when there is one per value. True on OK with
    // the values replaced; the names are emptied either way.
    bool show(Platform::Ui::Window* owner, std::vector<std::wstring>& names, std::vector<double>& values);
};

}  // namespace Dialog
