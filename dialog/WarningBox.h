#pragma once

#include <string>
#include <vector>

namespace Dialog {

// Warning box with the warning icon. Least form: the text is recorded and logged,
// so headless runs never wait on a box; the modal box comes with the dialogs.
void showWarningBox(const std::wstring& text, const std::wstring& caption);

// Texts shown so far in this process.
const std::vector<std::wstring>& shownWarnings();

}  // namespace Dialog
