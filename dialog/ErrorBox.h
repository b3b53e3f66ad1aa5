#pragma once

#include <exception>
#include <string>

namespace Dialog {

inline constexpr const char* kExceptionCaption = "Quelmo Vantor2 [2.0.0] : Application Exception";

// Error box over the main window, or without an owner before the window service exists.
int showErrorBox(const std::string& text, const std::string& caption);

// The box shown when an exception ended the message loop.
void showException(const std::exception& error);

}  // namespace Dialog
