#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog/DialogItem.h"
#include "window/PopupMenu.h"

namespace Platform::Ui {
class ListView;
}

namespace Dialog {

// A table of the dialog's own row objects: cells edited in place by another
// item, optional check boxes, rows dragged to reorder, sorted by a header
// click, a context menu and a search bar. The list only points at the rows and
// asks them for their texts; dialogs read the order the user left after OK.
class DialogItemListViewBase : public DialogItem {
public:
    // One row; the list view owns it.
    class Item {
    public:
        virtual ~Item();
        virtual std::wstring getText(int column) = 0;
        // The cell's value into the editor, and back.
        virtual void beginEdit(int column, DialogItem& editor);
        virtual void endEdit(int column, DialogItem& editor);
        virtual void setChecked(bool checked);
        virtual bool isChecked();
        // After a cell edit was taken.
        virtual void onEdited(DialogItemListViewBase& listView);
    };

    struct Column {
        const wchar_t* title = nullptr;
        // 0: the list's width.
        std::int32_t width = 0;
        std::unique_ptr<DialogItem> editor;
        bool ascending = true;
    };

    DialogItemListViewBase(std::int32_t height, bool dragMove, bool showHeader);
    ~DialogItemListViewBase() override;

    void create(QWidget* parent, int x, int y, int w, int h) override;
    // Ends an open cell edit: an editor that refuses blocks OK.
    bool submit() override;
    void update() override;

    Column& addColumn(const wchar_t* title, std::int32_t width, std::unique_ptr<DialogItem> editor = nullptr);
    // One line per row, in creation order.
    void createListViewItem();
    // Empties the list's lines (not the rows), for a dialog that makes its rows again.
    void removeListViewItems();
    Item* getItem(int line);
    int getItemLine(Item* row);
    void moveItem(int from, int to);
    void updateItemViewList();
    bool endEdit();
    void setClickCursor();
    void setDragCursor();

    int createSearchBar(QWidget* dialog, int x, int y, int w);
    void updateSearch();
    void searchPrevious();
    void searchNext();
    void scrollToLine(int line);
    // A header click: ascending by the column's texts in natural order, then descending.
    void sortByColumn(int column);
    // The context menu's "先頭に移動" and "最後に移動": the row under the pointer to the first or last line.
    void insertMoveToEndsItems();

    // The list's control while the dialog runs, else null.
    Platform::Ui::ListView* listView() const { return view_.get(); }

    int editRow = -1;
    int editColumn = -1;
    bool editOnCheckBox = false;
    std::function<void()> contextMenuHook;
    ::Window::PopupMenu contextMenu;
    bool searchBar = false;
    bool showHeader = false;
    bool checkBoxes = false;
    bool dragMove = false;
    bool dragging = false;
    Item* draggedRow = nullptr;
    Item* contextRow = nullptr;
    std::vector<Column> columns;
    std::vector<std::unique_ptr<Item>> rows;
    std::vector<Item*> viewRows;
    std::vector<Item*> searchHits;
    QWidget* searchEdit = nullptr;
    QWidget* previousButton = nullptr;
    QWidget* nextButton = nullptr;

protected:
    [[noreturn]] static void throwInvalidItemClass();
    std::vector<Item*> creationOrder() const;

private:
    void onMouse(std::uint32_t message, int x, int y);
    void onDestroyed(const std::vector<std::uintptr_t>& lines);
    void sortHitsByLine();

    std::unique_ptr<Platform::Ui::ListView> view_;
};

// The list view over one row class, with typed row lists.
template <class Row>
class DialogItemListView : public DialogItemListViewBase {
public:
    using DialogItemListViewBase::DialogItemListViewBase;

    std::vector<Row*> getItemList() { return typed(creationOrder()); }
    // Calls updateItemViewList first; after the dialog closed, the order it was left in.
    std::vector<Row*> getItemViewList()
    {
        updateItemViewList();
        return typed(viewRows);
    }

private:
    static std::vector<Row*> typed(const std::vector<Item*>& list)
    {
        std::vector<Row*> result;
        result.reserve(list.size());
        for (Item* item : list) {
            auto* row = dynamic_cast<Row*>(item);
            if (row == nullptr) {
                throwInvalidItemClass();
            }
            result.push_back(row);
        }
        return result;
    }
};

}  // namespace Dialog
