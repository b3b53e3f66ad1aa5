#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialog/DialogItemListView.h"
#include "dialog/DialogTemplate.h"

namespace Dialog {

// A read-only table: the caller names the columns and the rows, and may adjust
// the list view (context menu, more rows) before the dialog runs.
class ListViewDialog : public DialogTemplate {
public:
    // One row's texts, and a key that stays with the row (empty unless a setup gives one).
    class ListViewItem : public DialogItemListViewBase::Item {
    public:
        explicit ListViewItem(std::vector<std::wstring> texts, std::wstring key = {});
        std::wstring getText(int column) override;

        std::vector<std::wstring> texts;
        std::wstring key;
    };
    using ListView = DialogItemListView<ListViewItem>;

    struct Column {
        std::wstring title;
        std::int32_t width = 0;
    };

    explicit ListViewDialog(const std::wstring& title);

    // Appends a column; its width widens the dialog.
    void addColumn(const std::wstring& title, std::int32_t width);

    // The rows move into the list view, so a second show lists only rows added since.
    // True on OK.
    bool show(const std::function<void(ListView&)>& setup = {});

    std::vector<Column> columns;
    std::vector<std::vector<std::wstring>> rows;
    // The sum of the column widths.
    std::int32_t dialogWidth = 0;
    bool search = false;
    // The line beside the buttons, when not empty.
    std::wstring message;

private:
    std::wstring title_;
};

}  // namespace Dialog
