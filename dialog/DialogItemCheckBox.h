#pragma once

#include <cstdint>
#include <string>

#include "core/ColorF.h"
#include "dialog/DialogItem.h"

namespace Dialog {

// A check box with its caption.
class DialogItemCheckBox : public DialogItem {
public:
    DialogItemCheckBox(const wchar_t* label, const std::wstring& caption, bool checkState);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;

    std::wstring caption;
    bool checkState = false;
};

// Captures one shortcut key while it has the focus through the keyboard; a
// left click ends the capture and a right click clears the key.
class DialogItemKeyCode : public DialogItem {
public:
    DialogItemKeyCode(const wchar_t* label, std::int32_t code);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;
    void onKeyDown(int virtualKey);

    // Virtual key in bits 0-11, Alt 0x1000, Shift 0x2000, Ctrl 0x4000.
    std::int32_t code = 0;
};

// A colour as six hexadecimal digits, with a swatch the owning dialog paints.
class DialogItemColor : public DialogItem {
public:
    DialogItemColor(const wchar_t* label, const Media::ColorF& color);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    // Reads the edit's text into the colour; empty is transparent.
    bool parseColor(QWidget* edit);

    Media::ColorF color;
    // Not owned; null for none.
    const wchar_t* cueBanner = nullptr;
    QWidget* swatch = nullptr;
};

}  // namespace Dialog
