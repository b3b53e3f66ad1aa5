/*
 * Shows a table built from the columns and rows the caller has collected. `show` builds a fresh
 * list view, moves the rows into it, lets `setup` adjust it and then runs the form at the summed
 * column width.
 */
#include "dialog/ListViewDialog.h"

#include <memory>
#include <utility>

namespace Dialog {

ListViewDialog::ListViewItem::ListViewItem(std::vector<std::wstring> texts_, std::wstring key_)
    : texts(std::move(texts_)), key(std::move(key_))
{
}

std::wstring ListViewDialog::ListViewItem::getText(int column)
{
    // A row may have fewer texts than there are columns; the rest show as empty.
    return column >= 0 && static_cast<std::size_t>(column) < texts.size() ? texts[std::size_t(column)]
                                                                          : std::wstring();
}

ListViewDialog::ListViewDialog(const std::wstring& title_text) : title_(title_text)
{
    title = title_.c_str();
}

void ListViewDialog::addColumn(const std::wstring& columnTitle, std::int32_t columnWidth)
{
    columns.push_back({columnTitle, columnWidth});
    dialogWidth += columnWidth;
}

bool ListViewDialog::show(const std::function<void(ListView&)>& setup)
{
    items.clear();
    auto* list = add<ListView>(720, false, true);
    list->searchBar = search;
    for (const Column& column : columns) {
        list->addColumn(column.title.c_str(), column.width);
    }
    for (auto& row : rows) {
        list->rows.push_back(std::make_unique<ListViewItem>(std::move(row)));
    }
    // The moved-from rows would show as blank lines next time.
    rows.clear();
    if (setup) {
        setup(*list);
    }
    // `note` points into `message`, which must not change while the form runs.
    note = message.empty() ? nullptr : message.c_str();
    return create(dialogWidth);
}

}  // namespace Dialog
