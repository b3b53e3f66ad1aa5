#pragma once

#include <optional>
#include <string>

namespace Platform::Ui {

class Window;

// A one-line text dialog; the entered text on OK, nothing on Cancel.
std::optional<std::wstring> inputString(const std::wstring& title, const std::wstring& initial, Window* owner);

}  // namespace Platform::Ui
