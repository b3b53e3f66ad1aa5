#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The interface language: "Default" (no translation) or a language file of
// the language folder; OK switches at once.
class LanguageDialog final : public DialogTemplate {
public:
    explicit LanguageDialog(const std::wstring& title);

    // True on OK; false without the language service.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
