#pragma once

#include <functional>
#include <string>

namespace Edit {

// What the project files need of the dialogs: start-up fills it; left empty,
// the text is only logged.
struct ProjectFileHooks {
    // The footer status text (already formatted).
    std::function<void(const std::wstring& text)> postStatusMessage;
};

// The process-wide hooks; tests replace them and restore them afterwards.
ProjectFileHooks& projectFileHooks();

// Logs the text and hands it to the hook.
void postStatusMessage(const std::wstring& text);

}  // namespace Edit
