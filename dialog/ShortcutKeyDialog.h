#pragma once

#include <cstdint>
#include <string>

#include "dialog/DialogItemListView.h"
#include "dialog/DialogTemplate.h"

namespace Window {
class Shortcut;
}

namespace Dialog {

// The editor of the keyboard shortcut table: one row per command with its key,
// assigned by pressing keys in the key cell and cleared with a right click.
// Keys given to more than one command are marked, never refused. OK sets the
// changed codes, their menu texts, and writes the keyboard file.
class ShortcutKeyDialog : public DialogTemplate {
public:
    class ShortcutItem : public DialogItemListViewBase::Item {
    public:
        explicit ShortcutItem(::Window::Shortcut& entry);

        // The command's name, then the key text.
        std::wstring getText(int column) override;
        void beginEdit(int column, DialogItem& editor) override;
        void endEdit(int column, DialogItem& editor) override;
        // Refreshes the duplicate marks of every row.
        void onEdited(DialogItemListViewBase& listView) override;
        // Back to the entry's default key, shown without a mark.
        void restoreDefault();

        ::Window::Shortcut* entry;
        const std::wstring* name;
        std::wstring keyText;
        std::int32_t code;
    };

    explicit ShortcutKeyDialog(const std::wstring& title);

    // True on OK; the shortcut table of the running program is edited.
    bool show();

private:
    std::wstring title_;
};

}  // namespace Dialog
