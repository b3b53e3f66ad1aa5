#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// What file outputs use besides their writer: the sound played when one
// completes, and the YUV colour space and range.
class OutputFileSettingDialog final : public DialogTemplate {
public:
    explicit OutputFileSettingDialog(const std::wstring& title);

    // True on OK, which writes every value; false without the edit or GPU service.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
