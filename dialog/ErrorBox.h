#pragma once

#include <exception>
#include <string>

#include "core/Version.h"

namespace Dialog {

inline constexpr const char* kExceptionCaption = System::Version::kExceptionCaption;

// Error box over the main window, or without an owner before the window service exists.
int showErrorBox(const std::string& text, const std::string& caption);

// The box shown when an exception ended the message loop.
void showException(const std::exception& error);

inline constexpr const char* kApplicationCaption = System::Version::kProductName;

// Formats into at most 1023 characters, logs the text and shows it in an error box.
// The wide form translates the text through the "Message" table first.
void showError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void showError(const wchar_t* format, ...);

// From any thread: the interface thread shows the exception's text in the exception box.
void postException(const std::exception& error);
// From any thread: the interface thread shows the formatted text with showError.
void postStatusMessage(const wchar_t* format, ...);

}  // namespace Dialog
