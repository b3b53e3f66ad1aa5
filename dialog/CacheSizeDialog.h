#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The media caches' sizes, the open-file limit of the input service and the
// player's buffering time; OK applies the sizes at once.
class CacheSizeDialog final : public DialogTemplate {
public:
    explicit CacheSizeDialog(const std::wstring& title);

    // True on OK, which writes every value.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
