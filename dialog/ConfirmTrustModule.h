#pragma once

#include <string>

#include "platform/ui/dialog/ConfirmDialog.h"

namespace Dialog {

// The confirmations around plug-in and script files.
class ConfirmTrustModule {
public:
    // The question for a file met for the first time in the plug-in or script
    // folders, named by its trust key; true when the user trusts it.
    static bool confirmNewFile(const std::wstring& key);
    // That question as it is shown, texts translated.
    static Platform::Ui::ConfirmRequest newFileRequest(const std::wstring& key);
};

}  // namespace Dialog
