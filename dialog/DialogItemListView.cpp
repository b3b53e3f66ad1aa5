/*
 * Runs a dialog row that shows a table of items, with cell editors, sorting, row dragging, check
 * boxes and an optional search bar. The vector rows keeps the items in creation order, while the
 * control holds their addresses in display order; sorting and moving change only the latter, and
 * viewRows is a copy of it taken at certain points. Mouse, header, scroll and focus events arrive
 * as callbacks from the control. At most one cell is open at a time, and endEdit is the way its
 * value reaches the row.
 */
#include "dialog/DialogItemListView.h"

#include <algorithm>

#include "core/Exception.h"
#include "dialog/DialogTemplate.h"
#include "platform/text/NaturalOrder.h"
#include "platform/ui/dialog/ListView.h"

namespace Dialog {

using Platform::Ui::ListView;

namespace {

// The control keeps a row as an integer, which rowOf turns back into the pointer. The handle does
// not keep the item alive, so an item must outlast its line in the control.
std::uintptr_t handleOf(DialogItemListViewBase::Item* row)
{
    return reinterpret_cast<std::uintptr_t>(row);
}

DialogItemListViewBase::Item* rowOf(std::uintptr_t handle)
{
    return reinterpret_cast<DialogItemListViewBase::Item*>(handle);
}

}  // namespace

DialogItemListViewBase::Item::~Item() = default;
// These defaults let a row class override only what its columns use. While isChecked stays false
// and setChecked does nothing, a click on a check box changes nothing.
void DialogItemListViewBase::Item::beginEdit(int, DialogItem&) {}
void DialogItemListViewBase::Item::endEdit(int, DialogItem&) {}
void DialogItemListViewBase::Item::setChecked(bool) {}
bool DialogItemListViewBase::Item::isChecked()
{
    return false;
}
void DialogItemListViewBase::Item::onEdited(DialogItemListViewBase&) {}

DialogItemListViewBase::DialogItemListViewBase(std::int32_t height_, bool dragMove_, bool showHeader_)
    : showHeader(showHeader_), dragMove(dragMove_)
{
    height = height_;
}

DialogItemListViewBase::~DialogItemListViewBase()
{
    // The control's callbacks end before the rows and editors go.
    view_.reset();
    // The hits and viewRows hold plain pointers to the items in rows, so they are emptied first.
    searchHits.clear();
    viewRows.clear();
    rows.clear();
}

// The control learns its columns in create, so a column added later is not shown by a control that
// is already running.
DialogItemListViewBase::Column& DialogItemListViewBase::addColumn(const wchar_t* title, std::int32_t width_,
                                                                   std::unique_ptr<DialogItem> editor)
{
    columns.push_back({title, width_, std::move(editor), true});
    return columns.back();
}

void DialogItemListViewBase::create(QWidget* parent, int x, int y, int w, int h)
{
    // The bar is cut from the top of the rectangle: a bar of 24 in a height of 200 moves the list
    // down by 24 and leaves it 176.
    if (searchBar) {
        const int bar = createSearchBar(parent, x, y, w);
        y += bar;
        h -= bar;
    }
    ListView::Listener listener;
    listener.text = [](std::uintptr_t row, int column) { return rowOf(row)->getText(column); };
    listener.checked = [](std::uintptr_t row) { return rowOf(row)->isChecked(); };
    listener.mouse = [this](std::uint32_t message, int px, int py) { onMouse(message, px, py); };
    listener.headerClicked = [this](int column) { sortByColumn(column); };
    // An editor is placed over its cell only when the edit starts, so scrolling closes the cell
    // instead of moving the editor along.
    listener.scrolled = [this] { endEdit(); };
    listener.destroyed = [this](const std::vector<std::uintptr_t>& lines) { onDestroyed(lines); };
    view_ = std::make_unique<ListView>(parent, showHeader, checkBoxes, std::move(listener));
    hwnd = view_->widget();
    Platform::Ui::setControlFont(hwnd, dialogFont());
    view_->setGeometry(x, y, w, std::max(0, h));
    for (Column& column : columns) {
        // A width of 0 gives the column the full width of the item.
        view_->addColumn(translateDialogText(column.title), column.width != 0 ? column.width : w);
        if (column.editor) {
            // One editor serves all rows of its column. It is made without a size and hidden,
            // until a click loads it from a row and places it; losing the focus then stores its
            // value.
            column.editor->create(view_->rowsArea(), 0, 0, 0, 0);
            ListView::hideEditor(column.editor->hwnd);
            ListView::watchEditorFocus(column.editor->hwnd, [this] { endEdit(); });
        }
    }
    editRow = editColumn = -1;
    createListViewItem();
}

bool DialogItemListViewBase::submit()
{
    // A value refused by the open cell refuses the whole item.
    return endEdit();
}

void DialogItemListViewBase::update()
{
    if (view_) {
        view_->updateAll();
    }
}

// Adds a line for each item in creation order. Lines already in the control are not removed, so a
// filled list needs removeListViewItems first.
void DialogItemListViewBase::createListViewItem()
{
    if (!view_) {
        return;
    }
    for (std::size_t line = 0; line < rows.size(); ++line) {
        view_->insertRow(static_cast<int>(line), handleOf(rows[line].get()));
    }
    updateItemViewList();
}

// Empties the control and forgets the plain pointers to items, but leaves rows itself alone. Call
// it before items are destroyed, then createListViewItem to show the new contents.
void DialogItemListViewBase::removeListViewItems()
{
    // Must run while the lines still exist, since endEdit looks its row up in the control. The
    // result is ignored: a refused value is given up with the line.
    endEdit();
    editRow = editColumn = -1;
    searchHits.clear();
    draggedRow = contextRow = nullptr;
    dragging = false;
    if (view_) {
        view_->removeAllRows();
    }
    viewRows.clear();
}

// Never returns null: a missing control or an empty handle throws instead, so callers use the
// result directly.
DialogItemListViewBase::Item* DialogItemListViewBase::getItem(int line)
{
    Item* row = view_ ? rowOf(view_->row(line)) : nullptr;
    if (row == nullptr) {
        throw System::makeException("Dialog::DialogItemListViewBase::getItem", "ListView_GetItem failed.");
    }
    return row;
}

// Sorting and dragging change the line of an item, so callers look it up anew instead of storing
// it. An item that is not in the control throws.
int DialogItemListViewBase::getItemLine(Item* row)
{
    const int line = view_ ? view_->findRow(handleOf(row)) : -1;
    if (line < 0) {
        throw System::makeException("Dialog::DialogItemListViewBase::getItemLine", "ListView_FindItem not found.");
    }
    return line;
}

void DialogItemListViewBase::moveItem(int from, int to)
{
    if (!view_ || view_->rowCount() == 0) {
        return;
    }
    const int last = view_->rowCount() - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    const int step = from < to ? 1 : -1;
    for (int line = from; line != to; line += step) {
        const std::uintptr_t moving = view_->row(line);
        view_->setRow(line, view_->row(line + step));
        view_->setRow(line + step, moving);
    }
}

void DialogItemListViewBase::updateItemViewList()
{
    // Without a live control the old viewRows stays, which after onDestroyed is the last display
    // order.
    if (!view_ || view_->widget() == nullptr) {
        return;
    }
    viewRows.clear();
    for (int line = 0; line < view_->rowCount(); ++line) {
        viewRows.push_back(rowOf(view_->row(line)));
    }
}

// The control hands over its lines as it goes away, so viewRows can still tell the final display
// order afterwards. The editors live inside the rows area and go with it, so their pointers are
// reset here.
void DialogItemListViewBase::onDestroyed(const std::vector<std::uintptr_t>& lines)
{
    viewRows.clear();
    for (const std::uintptr_t line : lines) {
        viewRows.push_back(rowOf(line));
    }
    for (Column& column : columns) {
        if (column.editor) {
            column.editor->hwnd = nullptr;
        }
    }
    editRow = editColumn = -1;
    dragging = false;
    searchEdit = previousButton = nextButton = nullptr;
}

// Closes the open cell: the editor checks its value, the row takes it over and the line is
// redrawn. Returns true also when no cell is open, marked by a negative editRow; false means the
// editor refused and the cell stays open.
bool DialogItemListViewBase::endEdit()
{
    if (editRow < 0) {
        return true;
    }
    Column& column = columns.at(std::size_t(editColumn));
    if (!column.editor) {
        editRow = editColumn = -1;
        return true;
    }
    DialogItem& editor = *column.editor;
    if (!editor.submit()) {
        return false;
    }
    const int line = editRow;
    Item* row = getItem(line);
    row->endEdit(editColumn, editor);
    view_->updateLine(line);
    // Cleared first: hiding the editor takes its focus, which ends the edit again.
    editRow = editColumn = -1;
    ListView::hideEditor(editor.hwnd);
    Platform::Ui::removeFocus(editor.hwnd);
    // Called last, when no cell is open any more, so the row may work on the list from here.
    row->onEdited(*this);
    return true;
}

void DialogItemListViewBase::setClickCursor()
{
    view_->setPointer(ListView::Pointer::Hand);
}

void DialogItemListViewBase::setDragCursor()
{
    view_->setPointer(ListView::Pointer::Drag);
}

void DialogItemListViewBase::sortByColumn(int column)
{
    // An open cell that refuses its value stays with its row: nothing moves under it.
    if (!endEdit() || column < 0 || std::size_t(column) >= columns.size()) {
        return;
    }
    Column& sorted = columns[std::size_t(column)];
    // Each column keeps its own direction and flips it after a sort, so clicking one header twice
    // gives opposite orders. The comparison captures a copy of the direction and negates the
    // result for descending.
    const bool ascending = sorted.ascending;
    view_->sort([column, ascending](std::uintptr_t a, std::uintptr_t b) {
        const int order = Platform::Text::compareNatural(rowOf(a)->getText(column), rowOf(b)->getText(column));
        return ascending ? order : -order;
    });
    sorted.ascending = !ascending;
    updateItemViewList();
}

// Both commands act on contextRow, which the right click sets before the menu opens; it is null
// when the click missed the rows. The line is looked up only when the command runs.
void DialogItemListViewBase::insertMoveToEndsItems()
{
    contextMenu.insertItem(L"先頭に移動", [this] {
        if (contextRow != nullptr) {
            moveItem(getItemLine(contextRow), 0);
        }
    });
    contextMenu.insertItem(L"最後に移動", [this] {
        if (contextRow != nullptr) {
            moveItem(getItemLine(contextRow), static_cast<int>(rows.size()) - 1);
        }
    });
}

// A press opens a cell or starts a drag, a move tracks the pointer or carries the dragged row, and
// a release toggles a check box, ends the drag or opens the menu. A y below 0 or beyond rowsHeight
// lies outside the rows.
void DialogItemListViewBase::onMouse(std::uint32_t message, int x, int y)
{
    using namespace Platform::Ui;
    const auto onRow = [](const ListView::Hit& hit) { return hit.line >= 0 && hit.column >= 0; };
    const auto hasEditor = [this](int column) {
        return column >= 0 && std::size_t(column) < columns.size() && columns[std::size_t(column)].editor != nullptr;
    };
    switch (message) {
    case kWmMouseMove: {
        if (dragging) {
            // The list scrolls by the distance past the edge, so a pointer further out scrolls
            // faster: with 300 pixels of rows, y 320 scrolls by 20 and is then tested as 299.
            const int bottom = view_->rowsHeight();
            if (y < 0) {
                view_->scrollBy(y);
            } else if (y > bottom) {
                view_->scrollBy(y - bottom);
            }
            // Held at the edge line, the row follows the list while it scrolls.
            const ListView::Hit hit = view_->hitTest(x, std::clamp(y, 0, std::max(0, bottom - 1)));
            if (onRow(hit) && draggedRow != nullptr) {
                // Looked up on every move, because the previous step has already changed the line
                // of the dragged row.
                const int from = getItemLine(draggedRow);
                if (from != hit.line) {
                    moveItem(from, hit.line);
                    view_->selectLine(hit.line);
                }
            }
            setDragCursor();
            return;
        }
        const ListView::Hit hit = view_->hitTest(x, y);
        if (!onRow(hit)) {
            view_->setPointer(ListView::Pointer::Arrow);
            return;
        }
        if (dragMove || hasEditor(hit.column)) {
            setClickCursor();
        } else {
            view_->setPointer(ListView::Pointer::Arrow);
        }
        // The selection follows the pointer without a click; a move within the same line does not
        // select it again.
        if (view_->selectedLine() != hit.line) {
            view_->selectLine(hit.line);
        }
        return;
    }
    case kWmLButtonDown: {
        const ListView::Hit hit = view_->hitTest(x, y);
        // A refused value keeps its cell open and uses up the click, so no other cell can open
        // over it.
        if (!endEdit() || !onRow(hit)) {
            return;
        }
        // The box toggles on release, so the press must neither open an editor nor start a drag.
        if (checkBoxes && hit.onCheckBox) {
            return;
        }
        if (hasEditor(hit.column)) {
            if (editRow == hit.line && editColumn == hit.column) {
                return;
            }
            endEdit();
            editRow = hit.line;
            editColumn = hit.column;
            editOnCheckBox = hit.onCheckBox;
            // The row loads its value into the shared editor, update shows it in the control, and
            // only then does the editor appear over the cell.
            DialogItem& editor = *columns[std::size_t(hit.column)].editor;
            getItem(hit.line)->beginEdit(hit.column, editor);
            editor.update();
            view_->placeEditor(editor.hwnd, hit.line, hit.column);
            return;
        }
        // Reached only for a column without an editor: a cell that can be edited opens instead of
        // dragging its row.
        if (dragMove) {
            draggedRow = getItem(hit.line);
            dragging = true;
            setDragCursor();
        }
        return;
    }
    case kWmLButtonUp: {
        const ListView::Hit hit = view_->hitTest(x, y);
        // Where a click could also drag or edit, only the box itself toggles; in other cells the
        // whole cell does.
        if (checkBoxes && onRow(hit) && (hit.onCheckBox || (!dragMove && !hasEditor(hit.column)))) {
            Item* row = getItem(hit.line);
            row->setChecked(!row->isChecked());
            view_->updateLine(hit.line);
        }
        // Releasing the capture ends the drag.
        dragging = false;
        return;
    }
    case kWmRButtonDown: endEdit(); return;
    case kWmRButtonUp: {
        endEdit();
        if (contextMenu.commands.empty()) {
            return;
        }
        const ListView::Hit hit = view_->hitTest(x, y);
        // Settled before the hook runs, so both the hook and the menu commands see the clicked
        // row.
        contextRow = onRow(hit) ? getItem(hit.line) : nullptr;
        if (contextMenuHook) {
            contextMenuHook();
        }
        contextMenu.show();
        return;
    }
    default: return;
    }
}

int DialogItemListViewBase::createSearchBar(QWidget* dialog, int x, int y, int w)
{
    // With a line height of 16, the bar is made with size 22 and the method returns 24, which
    // create takes from the list.
    const int line = DialogTemplate::lineHeight();
    const int size = line + 6;
    ListView::SearchCallbacks callbacks;
    callbacks.changed = [this] { updateSearch(); };
    callbacks.previous = [this] { searchPrevious(); };
    callbacks.next = [this] { searchNext(); };
    callbacks.step = [this](bool shift) { shift ? searchPrevious() : searchNext(); };
    const ListView::SearchBar bar = ListView::createSearchBar(dialog, x, y, w, size, translateDialogText(L"検索"),
                                                              dialogFont(), std::move(callbacks));
    searchEdit = bar.edit;
    previousButton = bar.previous;
    nextButton = bar.next;
    // The list starts two pixels below the bar.
    return line + 8;
}

// Hits are collected in creation order, and a sort or a drag may change their lines later, so each
// search step orders them again. Every line is looked up once and kept beside its item for the
// comparison.
void DialogItemListViewBase::sortHitsByLine()
{
    std::vector<std::pair<int, Item*>> lines;
    for (Item* hit : searchHits) {
        lines.emplace_back(getItemLine(hit), hit);
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    searchHits.clear();
    for (const auto& [line, hit] : lines) {
        searchHits.push_back(hit);
    }
}

// Searches afresh whenever the text changes. The match is case-sensitive and may lie in any
// column; empty text finds nothing, which removes the highlights and disables both buttons.
void DialogItemListViewBase::updateSearch()
{
    if (!view_ || searchEdit == nullptr) {
        return;
    }
    const std::wstring text = Platform::Ui::controlText(searchEdit);
    searchHits.clear();
    if (!text.empty()) {
        for (const auto& row : rows) {
            for (std::size_t column = 0; column < columns.size(); ++column) {
                if (row->getText(static_cast<int>(column)).find(text) != std::wstring::npos) {
                    searchHits.push_back(row.get());
                    // A row that matches in several columns still counts as one hit.
                    break;
                }
            }
        }
        sortHitsByLine();
    }
    view_->clearSelection();
    for (int line = 0; line < view_->rowCount(); ++line) {
        view_->setDropHighlight(line, false);
    }
    const bool found = !searchHits.empty();
    Platform::Ui::enableControl(previousButton, found);
    Platform::Ui::enableControl(nextButton, found);
    if (!found) {
        return;
    }
    for (Item* hit : searchHits) {
        view_->setDropHighlight(getItemLine(hit), true);
    }
    scrollToLine(getItemLine(searchHits.front()));
}

void DialogItemListViewBase::searchPrevious()
{
    if (!view_ || searchHits.empty()) {
        return;
    }
    sortHitsByLine();
    const int top = view_->topLine();
    int target = getItemLine(searchHits.back());
    for (Item* hit : searchHits) {
        const int line = getItemLine(hit);
        if (line < top) {
            target = line;
        }
    }
    scrollToLine(target);
}

// Goes to the first hit below the top line, or round to the first one: with hits on 2, 5 and 9, a
// top line of 5 leads to 9, and 9 leads to 2.
void DialogItemListViewBase::searchNext()
{
    if (!view_ || searchHits.empty()) {
        return;
    }
    sortHitsByLine();
    const int top = view_->topLine();
    const int first = getItemLine(searchHits.front());
    int target = first;
    for (Item* hit : searchHits) {
        const int line = getItemLine(hit);
        if (line > top) {
            target = line;
            break;
        }
    }
    scrollToLine(target);
    if (view_->topLine() == top) {
        // The list cannot scroll further: back to the first hit.
        scrollToLine(first);
    }
}

void DialogItemListViewBase::scrollToLine(int line)
{
    if (!view_ || line < 0 || line >= view_->rowCount()) {
        return;
    }
    view_->clearSelection();
    // The line's y counts from the top of the visible rows, so scrolling by it brings the line to
    // the top as far as the list allows. The search steps depend on this when they compare hits
    // with topLine.
    view_->scrollBy(view_->lineRect(line).y);
}

void DialogItemListViewBase::throwInvalidItemClass()
{
    throw System::makeException("Dialog::DialogItemListView", "invalid item class.");
}

// The order of rows, whatever the user has sorted or dragged. The pointers are valid only as long
// as rows keeps the items.
std::vector<DialogItemListViewBase::Item*> DialogItemListViewBase::creationOrder() const
{
    std::vector<Item*> list;
    list.reserve(rows.size());
    for (const auto& row : rows) {
        list.push_back(row.get());
    }
    return list;
}

}  // namespace Dialog
