#pragma once

#include <string>

#include "dialog/DialogItem.h"

namespace Dialog {

// A one-line text.
class DialogItemText : public DialogItem {
public:
    DialogItemText(const wchar_t* label, const std::wstring& text, bool required);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;

    std::wstring text;
    // Not owned; null for none.
    const wchar_t* cueBanner = nullptr;
    bool required = false;

protected:
    // Empty text: accepted as "" unless required.
    bool checkText(const std::wstring& typed);
};

// A move amount: seconds with an optional fraction, or frames with the suffix f.
class DialogItemMoveFrameText : public DialogItemText {
public:
    DialogItemMoveFrameText(const wchar_t* label, const std::wstring& text);

    bool submit() override;
};

// A path with a browse button; the button sends the command id, whose action
// the dialog adds as a command without text.
class DialogItemFile : public DialogItemText {
public:
    DialogItemFile(const wchar_t* label, const std::wstring& text, const wchar_t* buttonText, std::int32_t commandId);

    void measure(const Platform::Ui::DialogFontSpec& font) override;
    void create(QWidget* parent, int x, int y, int w, int h) override;

    const wchar_t* buttonText = nullptr;
    std::int32_t buttonWidth = 0;
    std::int32_t commandId = 0;
};

}  // namespace Dialog
