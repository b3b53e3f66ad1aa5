#pragma once

#include <cstdint>
#include <string>

#include "dialog/DialogItem.h"
#include "platform/ui/MessageBox.h"

namespace Dialog {

// A text, with an optional icon before it.
class DialogItemStatic : public DialogItem {
public:
    DialogItemStatic(const wchar_t* label, const std::wstring& text);

    void measure(const Platform::Ui::DialogFontSpec& font) override;
    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;

    std::int32_t iconSize = 32;
    float iconScale = 1.0f;
    std::wstring text;
    // Static style bits; a border adds 8 pixels.
    std::uint32_t style = 0;
    Platform::Ui::MessageBoxIcon icon = Platform::Ui::MessageBoxIcon::None;
    bool bold = false;
    // Shown as it stands, never through the language table: a file name or a
    // text that came with a file.
    bool verbatim = false;
};

// A read-only text that scrolls.
class DialogItemStaticText : public DialogItem {
public:
    DialogItemStaticText(const wchar_t* label, const std::wstring& text);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;

    std::wstring text;
};

// The dialog's own accept (id 6) and cancel (id 2) buttons.
class DialogItemConfirmButton : public DialogItem {
public:
    DialogItemConfirmButton(const wchar_t* okText, const wchar_t* cancelText);

    void measure(const Platform::Ui::DialogFontSpec& font) override;
    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;

    std::int32_t cancelWidth = 64;
    const wchar_t* okText = nullptr;
    const wchar_t* cancelText = nullptr;
};

// Extra vertical space.
class DialogItemMargin : public DialogItem {
public:
    explicit DialogItemMargin(std::int32_t height);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;
};

// An etched horizontal line across the row.
class DialogItemSeparator : public DialogItem {
public:
    DialogItemSeparator() = default;

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;
};

}  // namespace Dialog
