/*
 * Edits the shortcut table through a list of row copies. Each row starts from its entry's code,
 * the key cell and the reset commands change the copy, and OK carries changed codes to the entries
 * and their menus before saving the table. Rows point at the entries and at their names, so the
 * table must not move its entries while the dialog is open.
 */
#include "dialog/ShortcutKeyDialog.h"

#include "core/Singleton.h"
#include "dialog/DialogItemCheckBox.h"
#include "window/Shortcut.h"

namespace Dialog {

using ShortcutList = DialogItemListView<ShortcutKeyDialog::ShortcutItem>;

ShortcutKeyDialog::ShortcutItem::ShortcutItem(::Window::Shortcut& entry_)
    : entry(&entry_), name(&entry_.name), keyText(::Window::Shortcut::getCodeName(entry_.code)), code(entry_.code)
{
}

std::wstring ShortcutKeyDialog::ShortcutItem::getText(int column)
{
    switch (column) {
    case 0: return *name;
    case 1: return keyText;
    default: return {};
    }
}

void ShortcutKeyDialog::ShortcutItem::beginEdit(int column, DialogItem& editor)
{
    if (column == 1) {
        static_cast<DialogItemKeyCode&>(editor).code = code;
    }
}

void ShortcutKeyDialog::ShortcutItem::endEdit(int column, DialogItem& editor)
{
    if (column == 1) {
        code = static_cast<DialogItemKeyCode&>(editor).code;
        keyText = ::Window::Shortcut::getCodeName(code);
    }
}

void ShortcutKeyDialog::ShortcutItem::onEdited(DialogItemListViewBase& listView)
{
    const std::vector<ShortcutItem*> all = static_cast<ShortcutList&>(listView).getItemList();
    // Each assigned row's text is rebuilt from its code before it is compared, which also removes
    // an old mark. If two rows share a key both are marked; once one of them is changed, the next
    // pass clears the other.
    for (ShortcutItem* row : all) {
        // Code 0 means no key here, so rows without one are not duplicates of each other.
        if (row->code == 0) {
            continue;
        }
        row->keyText = ::Window::Shortcut::getCodeName(row->code);
        for (const ShortcutItem* other : all) {
            if (other != row && other->code == row->code) {
                row->keyText += L" (" + translateDialogText(L"重複") + L")";
                break;
            }
        }
    }
    listView.update();
}

void ShortcutKeyDialog::ShortcutItem::restoreDefault()
{
    // Code and text are set together because the cell shows the text while OK compares the code;
    // the entry keeps its current key until then.
    code = entry->defaultCode;
    keyText = ::Window::Shortcut::getCodeName(code);
}

ShortcutKeyDialog::ShortcutKeyDialog(const std::wstring& title_text) : title_(title_text)
{
    title = title_.c_str();
}

bool ShortcutKeyDialog::show()
{
    auto* table = System::Singleton<::Window::ShortcutManager>::getInstance();
    if (table == nullptr) {
        return false;
    }
    auto* list = add<ShortcutList>(600, false, true);
    list->searchBar = true;
    list->addColumn(L"操作", 400);
    list->addColumn(L"ショートカットキー", 200, std::make_unique<DialogItemKeyCode>(nullptr, 0));
    for (::Window::Shortcut& entry : table->getEntries()) {
        list->rows.push_back(std::make_unique<ShortcutItem>(entry));
    }
    if (!list->rows.empty()) {
        // Marks duplicates already in the table before the dialog opens. One call on any row
        // covers the whole list; an empty list has no front row to call.
        list->rows.front()->onEdited(*list);
    }
    list->contextMenu.insertItem(L"ショートカットキーを標準に戻す", [list] {
        if (auto* row = dynamic_cast<ShortcutItem*>(list->contextRow)) {
            row->restoreDefault();
            list->update();
        }
    });
    list->contextMenu.insertSeparator();
    list->contextMenu.insertItem(L"全てのショートカットキーを標準に戻す", [list] {
        for (ShortcutItem* row : list->getItemList()) {
            row->restoreDefault();
        }
        list->update();
    });
    note = L"キーの設定時にマウスの右クリックで設定を解除出来ます";
    if (!create(600)) {
        return false;
    }
    for (ShortcutItem* row : list->getItemList()) {
        // Unchanged rows are skipped, so their menu texts are not rebuilt.
        if (row->code == row->entry->code) {
            continue;
        }
        row->entry->code = row->code;
        // An entry's menu may not exist at this point; its code is changed all the same.
        if (row->entry->menu.isAlive()) {
            ::Window::Shortcut::updateMenuItemText(row->entry->menu, row->entry->commandId,
                                                   ::Window::Shortcut::getCodeName(row->code));
        }
    }
    table->save();
    return true;
}

}  // namespace Dialog
