#pragma once

#include <exception>
#include <string>

#include "core/Version.h"

namespace Dialog {

inline constexpr const char* kExceptionCaption = System::Version::kExceptionCaption;
inline constexpr const char* kApplicationCaption = System::Version::kProductName;

// Every box is owned by the main window inside a modal scope, or has no owner
// and disables nothing while the window service does not exist.

// Error box with the texts as they are; the message-box result.
int showErrorBox(const std::string& text, const std::string& caption);

// OK/Cancel warning box with the product caption, the text translated; true on
// OK. With okDefault false, Return presses Cancel; Escape always answers false.
bool showConfirm(const std::wstring& text, bool okDefault);

// The box shown when an exception ended the message loop: the text ends with
// the notice that the project is backed up.
void showException(const std::exception& error);

// The box of an exception the program survives: logged, no notice.
void showExceptionBox(const std::exception& error);

// Formats into at most 1023 characters, logs the text and shows it in an error box.
// The wide form translates the text through the "Message" table first.
int showError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void showError(const wchar_t* format, ...);

// From any thread: the interface thread shows the exception's text with
// showExceptionBox. False when it could not be posted; the copy is freed then.
bool postException(const std::exception& error);
// From any thread: the interface thread shows the formatted text with showError,
// percent signs as they stand. False when it could not be posted.
bool postError(const wchar_t* format, ...);

}  // namespace Dialog
