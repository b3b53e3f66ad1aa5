/*
 * Edits the order, labels and visibility of menu definitions through a list of row copies. show
 * builds the list, has the subclass fill it through createItems and addRow, adds the context menu
 * and runs the dialog. Cell edits, checks and menu commands change the rows; the definitions are
 * written after OK. A row holds a plain pointer to its definition, so the definitions must stay in
 * place until show returns.
 */
#include "dialog/MenuDefineDialog.h"

#include <algorithm>

#include "core/MenuDefineBase.h"
#include "dialog/DialogItemComboBox.h"

namespace Dialog {

// hide is held here as its opposite: 0 gives a checked row, any other value an unchecked one,
// which OK writes back as 1.
MenuDefineDialog::MenuDefineItem::MenuDefineItem(Menu::MenuDefineBase& define_)
    : name(define_.getDisplayName()), label(define_.label), visible(define_.hide == 0), define(&define_)
{
}

std::wstring MenuDefineDialog::MenuDefineItem::getText(int column)
{
    switch (column) {
    case 0: return name;
    case 1: return label;
    default: return {};
    }
}

void MenuDefineDialog::MenuDefineItem::beginEdit(int column, DialogItem& editor)
{
    if (column == 1) {
        static_cast<DialogItemComboBox&>(editor).text = label;
    }
}

void MenuDefineDialog::MenuDefineItem::endEdit(int column, DialogItem& editor)
{
    if (column == 1) {
        label = static_cast<DialogItemComboBox&>(editor).text;
    }
}

void MenuDefineDialog::MenuDefineItem::setChecked(bool checked)
{
    visible = checked;
}

bool MenuDefineDialog::MenuDefineItem::isChecked()
{
    return visible;
}

MenuDefineDialog::MenuDefineDialog(const std::wstring& title_text) : title_(title_text)
{
    title = title_.c_str();
}

void MenuDefineDialog::addRow(ListView& list, Menu::MenuDefineBase& define)
{
    list.rows.push_back(std::make_unique<MenuDefineItem>(define));
}

bool MenuDefineDialog::show()
{
    ListView* list = add<ListView>(640, true, true);
    list->searchBar = true;
    list->checkBoxes = true;
    list->addColumn(L"項目(表示順)", 400);
    auto editor = std::make_unique<DialogItemNameFolderComboBox>(nullptr, L"", false);
    // The distinct labels of all rows in first-seen order, each time the editor opens.
    editor->fillChoices = [list](std::vector<std::wstring>& choices) {
        // Reads the rows and not the definitions, so a label entered earlier in this dialog is
        // already offered.
        for (const MenuDefineItem* row : list->getItemList()) {
            if (!row->label.empty() && std::find(choices.begin(), choices.end(), row->label) == choices.end()) {
                choices.push_back(row->label);
            }
        }
    };
    list->addColumn(L"ラベル", 240, std::move(editor));
    createItems(*list);
    fillContextMenu(*list);
    list_ = list;
    const bool accepted = create(600);
    list_ = nullptr;
    if (!accepted) {
        return false;
    }
    std::int32_t order = 0;
    // Positions come from the arranged list: three rows get 0, 1 and 2 from the top, whatever
    // orders they had before.
    for (MenuDefineItem* row : list->getItemViewList()) {
        row->define->order = order++;
        row->define->label = row->label;
        row->define->hide = row->visible ? 0 : 1;
    }
    return true;
}

void MenuDefineDialog::fillContextMenu(ListView& list)
{
    ListView* view = &list;
    // Evaluated when a command runs, not when the menu is built; a null contextRow gives null.
    const auto target = [view] { return dynamic_cast<MenuDefineItem*>(view->contextRow); };
    ::Window::PopupMenu& menu = list.contextMenu;
    list.insertMoveToEndsItems();
    menu.insertSeparator();
    menu.insertItem(L"同じラベルの項目を全て先頭に移動", [view, target] {
        const MenuDefineItem* row = target();
        if (row == nullptr) {
            return;
        }
        const std::wstring label = row->label;
        int line = 0;
        for (MenuDefineItem* each : view->getItemViewList()) {
            if (each->label == label) {
                view->moveItem(view->getItemLine(each), line++);
            }
        }
    });
    menu.insertItem(L"同じラベルの項目を全て最後に移動", [view, target] {
        const MenuDefineItem* row = target();
        if (row == nullptr) {
            return;
        }
        const std::wstring label = row->label;
        const std::vector<MenuDefineItem*> shown = view->getItemViewList();
        int line = static_cast<int>(shown.size());
        for (auto each = shown.rbegin(); each != shown.rend(); ++each) {
            if ((*each)->label == label) {
                view->moveItem(view->getItemLine(*each), --line);
            }
        }
    });
    menu.insertSeparator();
    menu.insertItem(L"全ての項目をラベルのグループで纏める", [view] {
        const std::vector<MenuDefineItem*> shown = view->getItemViewList();
        std::vector<std::wstring> labels;
        for (const MenuDefineItem* each : shown) {
            if (std::find(labels.begin(), labels.end(), each->label) == labels.end()) {
                labels.push_back(each->label);
            }
        }
        // Groups follow the first appearance of their label, and the empty label forms one too: A
        // B A C B becomes A A B B C.
        int line = 0;
        for (const std::wstring& label : labels) {
            for (MenuDefineItem* each : shown) {
                if (each->label == label) {
                    view->moveItem(view->getItemLine(each), line++);
                }
            }
        }
    });
    menu.insertSeparator();
    for (const bool shown : {true, false}) {
        menu.insertItem(shown ? L"全ての項目の表示を有効にする" : L"全ての項目の表示を無効にする", [view, shown] {
            for (MenuDefineItem* each : view->getItemViewList()) {
                each->setChecked(shown);
            }
            view->update();
        });
    }
}

}  // namespace Dialog
