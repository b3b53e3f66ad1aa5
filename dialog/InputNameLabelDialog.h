#pragma once

#include <string>

#include "dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemComboBox;
class DialogItemNameComboBox;
class DialogItemNameFolderComboBox;

// Asks for a name and a label under a title, both usable in file names; the owner fills the
// choices of either box (each may refill whenever it drops down).
class InputNameLabelDialog : public DialogTemplate {
public:
    InputNameLabelDialog(const std::wstring& title, const wchar_t* nameLabel, const std::wstring& name,
                         const std::wstring& label);
    // True on OK; the texts are then getName and getLabel.
    bool show();
    const std::wstring& getName() const;
    const std::wstring& getLabel() const;

    DialogItemNameComboBox* nameBox;
    DialogItemNameComboBox* labelBox;

private:
    std::wstring title_;
};

// The same with a label that may name sub-folders ("a\b").
class InputNameLabelFolderDialog : public DialogTemplate {
public:
    InputNameLabelFolderDialog(const std::wstring& title, const wchar_t* nameLabel, const std::wstring& name,
                               const std::wstring& label);
    bool show();
    const std::wstring& getName() const;
    const std::wstring& getLabel() const;

    DialogItemNameComboBox* nameBox;
    DialogItemNameFolderComboBox* labelBox;

private:
    std::wstring title_;
};

}  // namespace Dialog
