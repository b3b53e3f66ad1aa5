#pragma once

#include <string>

#include "dialog/DialogItemListView.h"
#include "dialog/DialogTemplate.h"

namespace Plugin {
class InputPlugin;
}

namespace Dialog {

// The input readers' priority and extensions: one row per reader in priority
// order, sorted by a header click or dragged, its extension list edited in
// place, moved and reset from the row's context menu. OK stores both, throws
// away whatever was decoded with the old assignment and rebuilds the
// extension maps.
class InputPluginDialog final : public DialogTemplate {
public:
    // One reader: its shown name, then its extension list.
    class InputPluginItem final : public DialogItemListViewBase::Item {
    public:
        InputPluginItem(Plugin::InputPlugin& reader, std::wstring name);

        std::wstring getText(int column) override;
        void beginEdit(int column, DialogItem& editor) override;
        void endEdit(int column, DialogItem& editor) override;
        void restoreDefaults();

        std::wstring name;
        std::wstring extensions;
        // Not owned.
        Plugin::InputPlugin* plugin;
    };
    using ListView = DialogItemListView<InputPluginItem>;

    explicit InputPluginDialog(const std::wstring& title);

    // True on OK; false without the input service.
    bool show();

    // The reader list while the dialog runs, else null.
    ListView* getListView() const { return list_; }

    // The text reduced to the characters an extension list may hold.
    static std::wstring reduceExtensions(const std::wstring& text);
    // A typed list as stored: reduced, lower case; nothing left gives the reader's defaults.
    static std::wstring storedExtensions(const Plugin::InputPlugin& reader, const std::wstring& typed);

private:
    void fillContextMenu(ListView& list);

    std::wstring title_;
    ListView* list_ = nullptr;
};

}  // namespace Dialog
