#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The log's "Logger" section: the three sinks' levels and the two limits.
class LogSettingDialog final : public DialogTemplate {
public:
    explicit LogSettingDialog(const std::wstring& title);

    // True on OK, which writes every value; false without a log.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
