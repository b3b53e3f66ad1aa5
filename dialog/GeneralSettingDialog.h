#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The operation settings of the "Edit" section that the edit service and the
// settings service keep: frame moves, dialogs, input assist, dragging, nudges.
class GeneralSettingDialog final : public DialogTemplate {
public:
    explicit GeneralSettingDialog(const std::wstring& title);

    // True on OK, which writes every value; false without the two services.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
