#pragma once

#include <string>

namespace Dialog {

// Warning box with the warning icon and an OK button, in the box frame of the
// other boxes (owned by the main window inside a modal scope while it exists).
void showWarningBox(const std::wstring& text, const std::wstring& caption);

}  // namespace Dialog
