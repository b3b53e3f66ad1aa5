#pragma once

#include <cstdint>
#include <string>

#include "dialog/DialogItemListView.h"
#include "dialog/DialogTemplate.h"

namespace Menu {
class MenuDefineBase;
}

namespace Dialog {

// Arranges the entries of one popup menu: every definition of the kind in its
// menu order, with its label and a visibility check. OK writes the order the
// user left (densely from 0), the labels and the visibility back.
class MenuDefineDialog : public DialogTemplate {
public:
    class MenuDefineItem : public DialogItemListViewBase::Item {
    public:
        explicit MenuDefineItem(Menu::MenuDefineBase& define);

        // The display name, then the label.
        std::wstring getText(int column) override;
        void beginEdit(int column, DialogItem& editor) override;
        void endEdit(int column, DialogItem& editor) override;
        void setChecked(bool checked) override;
        bool isChecked() override;

        std::wstring name;
        std::wstring label;
        bool visible;
        Menu::MenuDefineBase* define;
    };
    using ListView = DialogItemListView<MenuDefineItem>;

    explicit MenuDefineDialog(const std::wstring& title);

    // True on OK, after the definitions were written.
    bool show();
    // The list while `show` runs, else null.
    ListView* getListView() const { return list_; }

protected:
    // One row per definition of the kind, in menu order.
    virtual void createItems(ListView& list) = 0;
    static void addRow(ListView& list, Menu::MenuDefineBase& define);

private:
    void fillContextMenu(ListView& list);

    std::wstring title_;
    ListView* list_ = nullptr;
};

}  // namespace Dialog
