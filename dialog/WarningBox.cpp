/*
 * Reports a warning in two places: it writes caption and text to the log first, then shows the
 * same pair to the user in a message box.
 */
#include "dialog/WarningBox.h"

#include "core/Log.h"
#include "dialog/MessageBoxFrame.h"

namespace Dialog {

void showWarningBox(const std::wstring& text, const std::wstring& caption)
{
    System::Log::warnW("Dialog::showWarningBox", L"%s: %s", caption.c_str(), text.c_str());
    Platform::Ui::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = Platform::Ui::MessageBoxIcon::Warning;
    request.buttons = Platform::Ui::MessageBoxButtons::Ok;
    showInBoxFrame(request);
}

}  // namespace Dialog
