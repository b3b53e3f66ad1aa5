#pragma once

#include <functional>
#include <string>

namespace Media {

// Everything media calls above itself. The program fills every entry once,
// before start-up (app/); left empty, the text is only logged.
struct MediaHooks {
    // The warning box (the dialogs).
    std::function<void(const std::wstring& text, const std::wstring& caption)> showWarningBox;
    // Whether the input service has a video reader for a lower-case extension;
    // empty answers no.
    std::function<bool(const std::wstring& extension)> hasVideoExtension;
};

MediaHooks& mediaHooks();

}  // namespace Media
