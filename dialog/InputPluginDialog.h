#pragma once

#include <string>
#include <vector>

#include "dialog/DialogTemplate.h"

namespace Plugin {
class InputPlugin;
}

namespace Dialog {

class DialogItemText;

// The input readers' priority and extensions: one row per reader in priority
// order, its extension list editable. OK stores both, throws away whatever was
// decoded with the old assignment and rebuilds the extension maps.
class InputPluginDialog final : public DialogTemplate {
public:
    explicit InputPluginDialog(const std::wstring& title);

    // True on OK; false without the input service.
    bool show();

    // The text reduced to the characters an extension list may hold.
    static std::wstring reduceExtensions(const std::wstring& text);
    // A typed list as stored: reduced, lower case; nothing left gives the reader's defaults.
    static std::wstring storedExtensions(const Plugin::InputPlugin& reader, const std::wstring& typed);

private:
    struct Row {
        Plugin::InputPlugin* reader;
        std::wstring name;
        DialogItemText* item;
    };

    std::wstring title_;
    std::vector<Row> rows_;
};

}  // namespace Dialog
