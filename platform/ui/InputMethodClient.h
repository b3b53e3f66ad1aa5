#pragma once

#include <string>

namespace Platform::Ui {

// The focused text target as the input method sees it. A window asks its client when the
// input method queries it, and hands it the composition to draw.
class InputMethodClient {
public:
    struct Answer {
        bool enabled = true;
        // The composition point and the caret height, in the window's client pixels.
        int cursorX = 0;
        int cursorY = 0;
        int cursorHeight = 0;
        std::wstring fontFamily;
        float fontSize = 0.0f;
        // The text around the caret, and the caret and anchor as positions in it.
        std::wstring surroundingText;
        int cursorPosition = 0;
        int anchorPosition = 0;
    };

    virtual Answer inputMethodQuery() = 0;
    // The composition so far (empty when it ended) and its cursor, in characters.
    virtual void inputMethodPreedit(const std::wstring& preedit, int cursor) = 0;

protected:
    ~InputMethodClient() = default;
};

}  // namespace Platform::Ui
