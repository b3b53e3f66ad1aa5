#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialog/DialogItem.h"

namespace Dialog {

// Free text with suggestions.
class DialogItemComboBox : public DialogItem {
public:
    DialogItemComboBox(const wchar_t* label, const std::wstring& text, bool required);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void update() override;
    void addItem(const std::wstring& choice);

    std::wstring text;
    bool required = false;
    std::vector<std::wstring> choices;
    // Refills the choices on update; empty for none.
    std::function<void(std::vector<std::wstring>& choices)> fillChoices;

protected:
    bool checkText();
};

// A name usable in file names and ini keys.
class DialogItemNameComboBox : public DialogItemComboBox {
public:
    using DialogItemComboBox::DialogItemComboBox;

    bool submit() override;
};

// A label that may name sub-folders with single backslashes between names.
class DialogItemNameFolderComboBox : public DialogItemComboBox {
public:
    using DialogItemComboBox::DialogItemComboBox;

    bool submit() override;
};

// A fixed choice from a drop-down list.
class DialogItemListBox : public DialogItem {
public:
    DialogItemListBox(const wchar_t* label, std::int32_t selected);

    void create(QWidget* parent, int x, int y, int w, int h) override;
    bool submit() override;
    void addItem(const std::wstring& choice);
    // The first choice equal to the text; unchanged when none is.
    void selectByText(const std::wstring& choice);

    std::int32_t selected = 0;
    std::vector<std::wstring> choices;
};

}  // namespace Dialog
