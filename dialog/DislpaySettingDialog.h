#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The high-DPI display mode, applied at the next start.
class DislpaySettingDialog final : public DialogTemplate {
public:
    explicit DislpaySettingDialog(const std::wstring& title);

    // True on OK, which stores the mode and refreshes the views; false without the GPU service.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
