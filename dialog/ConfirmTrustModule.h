#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

// The confirmations around plug-in and script files: a warning, the file, and a
// confirm pair instead of OK; true only when the confirm button ended it.
class ConfirmTrustModule : public DialogTemplate {
public:
    // The question for a file met for the first time in the plug-in or script
    // folders, named by its trust key.
    static bool confirmNewFile(const std::wstring& key);
};

}  // namespace Dialog
