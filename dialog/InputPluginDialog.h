#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dialog/DialogItemText.h"
#include "dialog/DialogTemplate.h"

namespace Plugin {
class InputPlugin;
}

namespace Window {
class PopupMenu;
}

namespace Dialog {

// The input readers' priority and extensions: one row per reader in priority
// order, its extension list editable, moved and reset from the row's context
// menu. OK stores both, throws away whatever was decoded with the old
// assignment and rebuilds the extension maps.
class InputPluginDialog final : public DialogTemplate {
public:
    // One line: the reader's name in a fixed first column, then its extension list.
    class ReaderRow final : public DialogItemText {
    public:
        ReaderRow(Plugin::InputPlugin* reader, const std::wstring& name, const std::wstring& text);

        void create(QWidget* parent, int x, int y, int w, int h) override;

        Plugin::InputPlugin* reader;
        std::wstring name;
        QWidget* nameControl = nullptr;
    };

    explicit InputPluginDialog(const std::wstring& title);

    // True on OK; false without the input service.
    bool show();

    // The right-click menu of the row on that line, while the dialog runs.
    void fillRowMenu(Window::PopupMenu& menu, std::size_t line);
    const std::vector<ReaderRow*>& getRows() const { return rows_; }

    // The text reduced to the characters an extension list may hold.
    static std::wstring reduceExtensions(const std::wstring& text);
    // A typed list as stored: reduced, lower case; nothing left gives the reader's defaults.
    static std::wstring storedExtensions(const Plugin::InputPlugin& reader, const std::wstring& typed);

private:
    // The rows keep their places: a move hands the readers and typed texts between them.
    void moveRow(std::size_t from, std::size_t to);

    std::wstring title_;
    std::vector<ReaderRow*> rows_;
};

}  // namespace Dialog
