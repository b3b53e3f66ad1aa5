/*
 * Shows a flat table on a Qt tree view. The model stores one integer per line and asks the
 * listener for the text and check state whenever the view needs a cell, so the owner must call an
 * update method after its data changes. Mouse events go to the listener instead of the toolkit's
 * own handling; the owner turns their coordinates into a line with `hitTest` and sets the
 * selection itself. The control belongs to its parent widget and may go before or after the
 * `ListView`, so methods test the guarded pointer and callbacks go through a shared listener. The
 * end of the code adds in-place editors and a search bar.
 */
#include "platform/ui/dialog/ListView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <vector>

#include "platform/ui/dialog/DialogWindow.h"

namespace Platform::Ui {

namespace {

// The search hits' mark, painted by the delegate like the selection.
constexpr int kDropHighlightRole = Qt::UserRole + 1;

// Keeps `rows` and `highlights` at the same length, one entry per line; code that adds or removes
// lines must change both.
class ListModel : public QAbstractTableModel {
public:
    ListModel(std::shared_ptr<const ListView::Listener> listener, bool checkBoxes)
        : listener_(std::move(listener)), checkBoxes_(checkBoxes)
    {
    }

    // The view also asks for the children of each row; answering 0 for a valid parent keeps the
    // table flat.
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(titles.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) {
            return {};
        }
        const std::uintptr_t row = rows[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            // The callback is empty once the `ListView` has gone; cells then show no text.
            return listener_->text ? QString::fromStdWString(listener_->text(row, index.column())) : QString();
        case Qt::CheckStateRole:
            // Only the first column has a box. The empty value returned for the others makes the
            // delegate draw none, while a missing callback shows an unchecked box.
            if (checkBoxes_ && index.column() == 0) {
                return listener_->checked && listener_->checked(row) ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case kDropHighlightRole: return highlights[std::size_t(index.row())] != 0;
        default: return {};
        }
    }

    // Only the row's own state counts: the list never sets a check.
    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

    // Without the user-checkable flag the delegate does not toggle a box on a click; the owner
    // reacts to the mouse message instead.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < static_cast<int>(titles.size())) {
            return titles[std::size_t(section)];
        }
        return {};
    }

    // The begin and end calls name the first and last new index, both inclusive, so one column
    // gives the same number twice.
    void addColumn(const QString& title)
    {
        const int at = static_cast<int>(titles.size());
        beginInsertColumns({}, at, at);
        titles.push_back(title);
        endInsertColumns();
    }

    void insertLine(int line, std::uintptr_t row)
    {
        line = std::clamp(line, 0, static_cast<int>(rows.size()));
        beginInsertRows({}, line, line);
        rows.insert(rows.begin() + line, row);
        // Inserted at the same place, so the marks of the lines below move down with their rows.
        highlights.insert(highlights.begin() + line, 0);
        endInsertRows();
    }

    // A model reset also drops the view's selection. The columns stay.
    void clear()
    {
        beginResetModel();
        rows.clear();
        highlights.clear();
        endResetModel();
    }

    void refresh(int first, int last)
    {
        if (first <= last && !titles.empty()) {
            emit dataChanged(index(first, 0), index(last, static_cast<int>(titles.size()) - 1));
        }
    }

    // A negative result puts the first argument first. The sort is stable, so rows that compare
    // equal keep their order: sorting by name and then by size leaves equal sizes in name order.
    void reorder(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare)
    {
        emit layoutAboutToBeChanged();
        std::stable_sort(rows.begin(), rows.end(),
                         [&](std::uintptr_t a, std::uintptr_t b) { return compare(a, b) < 0; });
        emit layoutChanged();
    }

    std::vector<std::uintptr_t> rows;
    // Per line, not per row: a moved row leaves its line's mark behind.
    std::vector<char> highlights;

private:
    std::shared_ptr<const ListView::Listener> listener_;
    bool checkBoxes_;
    std::vector<QString> titles;
};

// Grid lines, and the drop highlight drawn as a selection.
class ListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;

    // Marks a copy of the option as selected, so the style draws a highlighted line like the real
    // selection without touching the selection model. The grid lines come after the cell, or its
    // background would cover them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown = option;
        if (index.data(kDropHighlightRole).toBool()) {
            shown.state |= QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, shown, index);
        // The painter is shared between cells, so the pen must not leak into the next one.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

// The button and move handlers do not call the base class, so a click neither selects nor starts a
// drag by itself.
class ListTree : public QTreeView {
public:
    ListTree(QWidget* parent, std::shared_ptr<const ListView::Listener> listener)
        : QTreeView(parent), listener_(std::move(listener))
    {
    }

    using QTreeView::initViewItemOption;

protected:
    void mousePressEvent(QMouseEvent* event) override { button(*event, true); }
    // The second press of a double click counts as a plain press: the listener sees down, up,
    // down, up.
    void mouseDoubleClickEvent(QMouseEvent* event) override { button(*event, true); }
    void mouseReleaseEvent(QMouseEvent* event) override { button(*event, false); }
    void mouseMoveEvent(QMouseEvent* event) override { send(kWmMouseMove, *event); }
    void wheelEvent(QWheelEvent* event) override
    {
        // Called before the view moves, so the listener still finds the old scroll position.
        if (listener_->scrolled) {
            listener_->scrolled();
        }
        QTreeView::wheelEvent(event);
    }

private:
    // Buttons other than left and right send nothing.
    void button(const QMouseEvent& event, bool press)
    {
        if (event.button() == Qt::LeftButton) {
            send(press ? kWmLButtonDown : kWmLButtonUp, event);
        } else if (event.button() == Qt::RightButton) {
            send(press ? kWmRButtonDown : kWmRButtonUp, event);
        }
    }

    void send(std::uint32_t message, const QMouseEvent& event)
    {
        if (!listener_->mouse) {
            return;
        }
        // Positions are relative to the viewport, the same system `hitTest` and `lineRect` use.
        const QPoint point = event.position().toPoint();
        // A copy, because the callback may destroy the `ListView`, whose destructor empties the
        // shared listener while this call is still running.
        const auto mouse = listener_->mouse;
        DialogWindow::runGuarded(this, [&] {
            mouse(message, point.x(), point.y());
            return true;
        });
    }

    std::shared_ptr<const ListView::Listener> listener_;
};

}  // namespace

struct ListView::Impl {
    // Shared with the control, which may outlive this object inside its dialog.
    std::shared_ptr<Listener> listener;
    bool checkBoxes = false;
    // Becomes null when the dialog deletes the control; methods then do nothing or return an empty
    // value.
    QPointer<ListTree> tree;
    // Plain pointers to children of the tree, valid only while `tree` is not null.
    ListModel* model = nullptr;
    ListDelegate* delegate = nullptr;
};

ListView::ListView(QWidget* parent, bool showHeader, bool checkBoxes, Listener listener)
    : impl_(std::make_unique<Impl>())
{
    // Held by the control, the model and the signal handlers, so no handler needs a pointer to
    // this `ListView`.
    const auto shared = std::make_shared<Listener>(std::move(listener));
    impl_->listener = shared;
    impl_->checkBoxes = checkBoxes;
    auto* tree = new ListTree(parent, shared);
    impl_->tree = tree;
    impl_->model = new ListModel(shared, checkBoxes);
    // `setModel` does not take ownership; the parent does, so the model is deleted with the
    // control.
    impl_->model->setParent(tree);
    impl_->delegate = new ListDelegate(tree);
    tree->setModel(impl_->model);
    tree->setItemDelegate(impl_->delegate);
    // Makes the tree view a plain table: no branch marks, no expanding, whole rows selected one at
    // a time.
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    // Lets the view work out positions from one row height instead of measuring each row; every
    // line must therefore be equally high.
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Per-pixel scrolling makes the scroll bar's value a pixel count, which `scrollBy` relies on.
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setSortingEnabled(false);
    // A click in the list must not take the focus from a search field or an editor;
    // `EditorFocusWatch` would report that as the editor losing it.
    tree->setFocusPolicy(Qt::NoFocus);
    tree->viewport()->setFocusPolicy(Qt::NoFocus);
    // Moves arrive without a pressed button too, as hover effects need.
    tree->viewport()->setMouseTracking(true);
    tree->setContextMenuPolicy(Qt::PreventContextMenu);
    tree->setHeaderHidden(!showHeader);
    // Otherwise the last column would fill the free space and ignore the width given to
    // `addColumn`.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionsClickable(true);
    tree->header()->setSectionsMovable(false);
    tree->header()->setFocusPolicy(Qt::NoFocus);
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [tree, shared](int column) {
        // Copied for the same reason as the mouse callback: it may empty the listener while it
        // runs.
        if (const auto clicked = shared->headerClicked) {
            DialogWindow::runGuarded(tree, [&] {
                clicked(column);
                return true;
            });
        }
    });
    for (QScrollBar* bar : {tree->verticalScrollBar(), tree->horizontalScrollBar()}) {
        // `actionTriggered` comes from user actions on the bar, not from `setValue`, so `scrollBy`
        // does not report itself as scrolling.
        QObject::connect(bar, &QScrollBar::actionTriggered, tree, [shared](int) {
            if (const auto scrolled = shared->scrolled) {
                scrolled();
            }
        });
    }
    // The model, a child of the control, still exists while the control's destroyed signal runs.
    ListModel* model = impl_->model;
    // Hands over the rows still listed, so the listener can release what belongs to them. It does
    // nothing if the `ListView` went first and emptied the listener.
    QObject::connect(tree, &QObject::destroyed, [shared, model] {
        if (const auto destroyed = shared->destroyed) {
            destroyed(model->rows);
        }
    });
    tree->show();
}

// Does not delete the control, which its parent owns.
ListView::~ListView()
{
    // The dialog may still show the control: it must not call back into an owner that goes.
    *impl_->listener = {};
}

QWidget* ListView::widget() const
{
    return impl_->tree;
}

QWidget* ListView::rowsArea() const
{
    return impl_->tree ? impl_->tree->viewport() : nullptr;
}

void ListView::setGeometry(int x, int y, int width, int height)
{
    if (impl_->tree) {
        impl_->tree->setGeometry(x, y, width, height);
    }
}

void ListView::addColumn(const std::wstring& title, int width)
{
    if (!impl_->tree) {
        return;
    }
    impl_->model->addColumn(QString::fromStdWString(title));
    // The new column is the last one: after the third, the count is 3 and the section is 2.
    impl_->tree->header()->resizeSection(impl_->model->columnCount({}) - 1, width);
}

void ListView::insertRow(int line, std::uintptr_t row)
{
    if (impl_->tree) {
        impl_->model->insertLine(line, row);
    }
}

void ListView::removeAllRows()
{
    if (impl_->tree) {
        impl_->model->clear();
    }
}

int ListView::rowCount() const
{
    return impl_->tree ? static_cast<int>(impl_->model->rows.size()) : 0;
}

// Returns 0 for a line outside the list, which a stored value of 0 cannot be told apart from.
std::uintptr_t ListView::row(int line) const
{
    if (!impl_->tree || line < 0 || line >= rowCount()) {
        return 0;
    }
    return impl_->model->rows[std::size_t(line)];
}

// Replaces the value in place; the line keeps its selection and highlight.
void ListView::setRow(int line, std::uintptr_t row)
{
    if (impl_->tree && line >= 0 && line < rowCount()) {
        impl_->model->rows[std::size_t(line)] = row;
        impl_->model->refresh(line, line);
    }
}

// The first match wins if a value is listed twice; -1 if it is not there.
int ListView::findRow(std::uintptr_t row) const
{
    if (!impl_->tree) {
        return -1;
    }
    const auto& rows = impl_->model->rows;
    const auto found = std::find(rows.begin(), rows.end(), row);
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

void ListView::sort(const std::function<int(std::uintptr_t a, std::uintptr_t b)>& compare)
{
    if (impl_->tree) {
        impl_->model->reorder(compare);
    }
}

// Needed after a row's text or check state changes, since the model holds neither and the view
// would not know to repaint.
void ListView::updateLine(int line)
{
    if (impl_->tree) {
        impl_->model->refresh(line, line);
    }
}

void ListView::updateAll()
{
    if (impl_->tree) {
        impl_->model->refresh(0, rowCount() - 1);
    }
}

// Takes coordinates of `rowsArea`. A point outside the cells returns the default `Hit`.
ListView::Hit ListView::hitTest(int x, int y) const
{
    Hit hit;
    ListTree* tree = impl_->tree;
    if (!tree) {
        return hit;
    }
    const QModelIndex index = tree->indexAt(QPoint(x, y));
    if (!index.isValid()) {
        return hit;
    }
    hit.line = index.row();
    hit.column = index.column();
    if (impl_->checkBoxes && index.column() == 0) {
        // Builds the option as the painting does, then asks the style where the box lies.
        // `initStyleOption` must run after the rectangle is set and before the query: it adds the
        // check indicator to the option's features.
        QStyleOptionViewItem option;
        tree->initViewItemOption(&option);
        option.rect = tree->visualRect(index);
        impl_->delegate->initStyleOption(&option, index);
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        hit.onCheckBox = box.contains(x, y);
    }
    return hit;
}

int ListView::selectedLine() const
{
    if (!impl_->tree) {
        return -1;
    }
    // Single selection means there is at most one row to report.
    const QModelIndexList selected = impl_->tree->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

// Replaces the old selection. A line outside the list is ignored and leaves that selection as it
// was.
void ListView::selectLine(int line)
{
    if (impl_->tree && line >= 0 && line < rowCount()) {
        impl_->tree->selectionModel()->select(impl_->model->index(line, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void ListView::clearSelection()
{
    if (impl_->tree) {
        impl_->tree->selectionModel()->clearSelection();
    }
}

void ListView::setDropHighlight(int line, bool highlighted)
{
    if (impl_->tree && line >= 0 && line < rowCount()) {
        impl_->model->highlights[std::size_t(line)] = highlighted ? 1 : 0;
        impl_->model->refresh(line, line);
    }
}

bool ListView::isDropHighlighted(int line) const
{
    return impl_->tree && line >= 0 && line < rowCount() && impl_->model->highlights[std::size_t(line)] != 0;
}

int ListView::topLine() const
{
    if (!impl_->tree || rowCount() == 0) {
        return -1;
    }
    const QModelIndex index = impl_->tree->indexAt(QPoint(1, 0));
    return index.isValid() ? index.row() : -1;
}

// Relative to `rowsArea`, so a line scrolled off above has a negative y. A negative column is
// taken as the first.
ControlRect ListView::lineRect(int line, int column) const
{
    if (!impl_->tree || line < 0 || line >= rowCount()) {
        return {};
    }
    const QRect rect = impl_->tree->visualRect(impl_->model->index(line, std::max(column, 0)));
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

int ListView::rowsHeight() const
{
    return impl_->tree ? impl_->tree->viewport()->height() : 0;
}

// Positive values move towards the end. The bar clamps the result: at 30 with a maximum of 50,
// adding 40 stops at 50.
void ListView::scrollBy(int pixels)
{
    if (impl_->tree) {
        QScrollBar* bar = impl_->tree->verticalScrollBar();
        bar->setValue(bar->value() + pixels);
    }
}

void ListView::setPointer(Pointer pointer)
{
    QWidget* area = rowsArea();
    if (area == nullptr) {
        return;
    }
    switch (pointer) {
    case Pointer::Arrow: area->unsetCursor(); break;
    case Pointer::Hand: area->setCursor(Qt::PointingHandCursor); break;
    case Pointer::Drag: area->setCursor(Qt::SizeVerCursor); break;
    }
}

// The cell's rectangle is in `rowsArea` coordinates, so the editor must be a child of that widget
// to cover the cell. It is shown before it gets the focus, because a hidden widget cannot take it
// at once.
void ListView::placeEditor(QWidget* editor, int line, int column)
{
    const ControlRect cell = lineRect(line, column);
    editor->setGeometry(cell.x, cell.y, cell.width, cell.height);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::MouseFocusReason);
}

void ListView::hideEditor(QWidget* editor)
{
    editor->hide();
}

namespace {

// The focus leaving an editor and its children, except to the editor's own popup.
class EditorFocusWatch : public QObject {
public:
    // Being a child of the editor, the watch is deleted with it.
    EditorFocusWatch(QWidget* editor, std::function<void()> lost) : QObject(editor), editor_(editor), lost_(lost) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut) {
            return false;
        }
        const auto* focus = static_cast<QFocusEvent*>(event);
        // A popup takes the focus only for a while. An editor already hidden is skipped too, so
        // `hideEditor` does not report a loss of its own making.
        if (focus->reason() == Qt::PopupFocusReason || !editor_->isVisible()) {
            return false;
        }
        // Qt has already switched to the new focus widget when the focus-out event arrives. Null
        // means nothing in the program has the focus, which counts as lost.
        QWidget* now = QApplication::focusWidget();
        if (now != nullptr && (now == editor_ || editor_->isAncestorOf(now))) {
            return false;
        }
        // The copy outlives this watch if the callback deletes the editor.
        const auto lost = lost_;
        DialogWindow::runGuarded(editor_, [&] {
            lost();
            return false;
        });
        // The event is only observed; the editor still handles it.
        return false;
    }

private:
    QWidget* editor_;
    std::function<void()> lost_;
};

// Return in the search field steps through the hits instead of accepting the dialog.
class SearchKeys : public QObject {
public:
    SearchKeys(QWidget* edit, std::function<void(bool)> step) : QObject(edit), edit_(edit), step_(std::move(step)) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            return false;
        }
        // Shift reverses the step: the callback gets true for Shift+Return and false for Return.
        const bool shift = (key->modifiers() & Qt::ShiftModifier) != 0;
        const auto step = step_;
        DialogWindow::runGuarded(edit_, [&] {
            step(shift);
            return true;
        });
        // Consumed, or the key would travel on to the dialog, which turns Return into command 1.
        return true;
    }

private:
    QWidget* edit_;
    std::function<void(bool)> step_;
};

}  // namespace

// Focus-out events do not travel up to parents, so each child needs the filter. Children added
// after this call are not watched; build the editor first.
void ListView::watchEditorFocus(QWidget* editor, std::function<void()> lost)
{
    auto* watch = new EditorFocusWatch(editor, std::move(lost));
    editor->installEventFilter(watch);
    for (QWidget* child : editor->findChildren<QWidget*>()) {
        child->installEventFilter(watch);
    }
}

// The edit fills what two square buttons leave over: with x 10, width 200 and size 20 it is 160
// wide, and the buttons start at 170 and 190. A width below two sizes gives an edit of width 0.
ListView::SearchBar ListView::createSearchBar(QWidget* parent, int x, int y, int width, int size,
                                              const std::wstring& cue, const DialogFontSpec& font,
                                              SearchCallbacks callbacks)
{
    SearchBar bar;
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y, std::max(0, width - 2 * size), size);
    edit->setPlaceholderText(QString::fromStdWString(cue));
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    setControlFont(edit, font);
    edit->installEventFilter(new SearchKeys(edit, std::move(callbacks.step)));
    // Also fires when code sets the text, not just on typing.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, changed = std::move(callbacks.changed)] {
        DialogWindow::runGuarded(edit, [&] {
            changed();
            return true;
        });
    });
    bar.edit = edit;
    const auto makeButton = [&](const wchar_t* text, int left, std::function<void()> pressed) {
        auto* button = new QPushButton(QString::fromStdWString(text), parent);
        button->setGeometry(left, y, size, size);
        // Clicking a button leaves the focus in the edit, so typing can go on.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        // Starts disabled; the caller enables it through the returned bar.
        button->setEnabled(false);
        setControlFont(button, font);
        QObject::connect(button, &QPushButton::clicked, button, [button, pressed = std::move(pressed)] {
            DialogWindow::runGuarded(button, [&] {
                pressed();
                return true;
            });
        });
        // Children added to a parent already on screen stay hidden until shown.
        button->show();
        return button;
    };
    bar.previous = makeButton(L"\u25B2", x + width - 2 * size, std::move(callbacks.previous));
    bar.next = makeButton(L"\u25BC", x + width - size, std::move(callbacks.next));
    edit->show();
    return bar;
}

}  // namespace Platform::Ui
