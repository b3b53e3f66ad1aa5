/*
 * Shows a folder's entries inside a host window and keeps a back and forward history of the
 * folders visited. One file system model feeds two stacked views, a tree for the details mode and
 * a list for the other modes, so a change of mode only swaps the view on top. Navigation from
 * outside and by double click meets in show(), which checks the folder, points both views at it
 * and reports through the events; browseTo() and step() then update the history. The sort and view
 * mode live in fields that applySort() and applyMode() push to the widgets. Column order and
 * widths live in the tree's header alone.
 */
#include "platform/shell/FolderBrowser.h"

#include <algorithm>
#include <cwctype>
#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTreeView>

#include "platform/ui/FileColumns.h"
#include "platform/ui/InputChild.h"
#include "platform/ui/Window.h"

namespace Platform::Shell {

namespace {

// The property set of the standard item columns and the numbers of the four we show,
// in the model's column order.
constexpr const wchar_t* kColumnSet = L"{B725F130-47EF-101A-A5F1-02608C9EEBAC}";
// Indexed by section, so the order here must match the model's columns, and kColumnCount must
// match the length.
constexpr int kColumnNumbers[] = {10, 12, 4, 14};
constexpr int kColumnCount = 4;
constexpr int kDetailsMode = 4;
// Used for both list modes, and also the smallest icon size that can be set.
constexpr int kSmallIconSize = 16;
constexpr int kLargestIconSize = 256;
// "Path not found", as for a folder that does not exist.
constexpr std::uint32_t kPathNotFound = 3;

// Enum values are cast to header sections here and back elsewhere, so the enumerators must keep
// the model's column order from 0.
int sectionOf(FolderColumn column)
{
    return static_cast<int>(column);
}

bool sameLetters(const std::wstring& a, const std::wstring& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towupper(x) == std::towupper(y);
           });
}

// The size and date columns as the Japanese interface writes them (Ui::fileColumnText).
class FolderModel final : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid variant means there is no text of our own for this cell and role, so the
        // model's standard answer stands.
        if (QVariant text = Ui::fileColumnText(*this, index, role); text.isValid()) {
            return text;
        }
        return QFileSystemModel::data(index, role);
    }
};

class QtFolderBrowser final : public FolderBrowser {
public:
    QtFolderBrowser(Ui::Window& host, Events events) : host_(host), events_(std::move(events))
    {
        // A child of the host's widget, which deletes it if the host goes first. The model and
        // both views are in turn children of the frame and go with it.
        frame_ = new QStackedWidget(host.widget());
        frame_->setObjectName(QStringLiteral("folderBrowser"));
        // Rows are clicked, chosen and dragged out like in any file browser.
        Ui::keepOwnInput(*frame_);
        frame_->hide();
        model_ = new FolderModel(frame_);
        model_->setReadOnly(true);
        // Hidden entries stay out as well, since QDir::Hidden is not among the flags.
        model_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
        tree_ = new QTreeView(frame_);
        list_ = new QListView(frame_);
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(list_)}) {
            view->setModel(model_);
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            view->setDragEnabled(true);
            view->setDragDropMode(QAbstractItemView::DragOnly);
            view->setDefaultDropAction(Qt::CopyAction);
            // Only a click gives the view the keyboard: at start-up Space and the other keys
            // belong to the editor's key table, not to the first view of the window.
            view->setFocusPolicy(Qt::ClickFocus);
            // The frame is the context object of the connection, so the lambda and its captured
            // `this` are dropped when the frame is deleted.
            QObject::connect(view, &QAbstractItemView::doubleClicked, frame_,
                             [this](const QModelIndex& index) { open(index); });
            frame_->addWidget(view);
        }
        // A folder is browsed into, never unfolded in place.
        tree_->setRootIsDecorated(false);
        tree_->setItemsExpandable(false);
        tree_->setExpandsOnDoubleClick(false);
        // Lets the tree measure one row instead of each, which matters in large folders.
        tree_->setUniformRowHeights(true);
        QHeaderView* header = tree_->header();
        header->setStretchLastSection(false);
        header->setSectionsMovable(true);
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        // The tree's own sorting is not switched on; a click only reaches clickHeader(), so that
        // sort_ stays the one record of the order.
        QObject::connect(header, &QHeaderView::sectionClicked, frame_, [this](int section) { clickHeader(section); });
        // Until a saved width says otherwise, the whole size and date show.
        Ui::fitFileColumns(*header, tree_->fontMetrics());
        list_->setResizeMode(QListView::Adjust);
        list_->setWordWrap(true);
        applySort();
        applyMode();
    }

    ~QtFolderBrowser() override
    {
        // The QPointer is null when the host's widget has already deleted the frame, which
        // prevents a second delete.
        if (frame_) {
            delete frame_.data();
        }
    }

    Os::HResult setRect(int x, int y, int width, int height) override
    {
        if (!frame_) {
            return Os::kFail;
        }
        // An empty rectangle is a request to hide, not an error; the folder, history and mode are
        // kept for the next real size.
        if (width <= 0 || height <= 0) {
            frame_->hide();
            return Os::kOk;
        }
        // Client pixels are device pixels below the menu bar.
        int originX = 0;
        int originY = 0;
        host_.clientToScreen(originX, originY);
        // Qt places widgets in logical pixels, so every device pixel value is divided by the
        // ratio: at 1.5 a width of 300 becomes 200. A ratio that is not positive counts as 1,
        // which also avoids a division by zero.
        const double ratio = host_.devicePixelRatio() > 0.0 ? host_.devicePixelRatio() : 1.0;
        const QPoint origin = host_.widget()->mapFromGlobal(QPoint(qRound(originX / ratio), qRound(originY / ratio)));
        frame_->setGeometry(origin.x() + qRound(x / ratio), origin.y() + qRound(y / ratio), qRound(width / ratio),
                            qRound(height / ratio));
        frame_->show();
        frame_->raise();
        return Os::kOk;
    }

    Os::HResult browseTo(const std::wstring& folder) override
    {
        const Os::HResult result = show(folder);
        // The folder shown again is no new step.
        if (result == Os::kOk && (history_.empty() || history_[historyAt_] != shown_)) {
            // A new folder drops the forward part: with A, B, C and B shown, browsing to D leaves
            // A, B, D. The minimum covers the first folder, where the history is empty and nothing
            // may be added by the resize.
            history_.resize(std::min(historyAt_ + 1, history_.size()));
            history_.push_back(shown_);
            historyAt_ = history_.size() - 1;
        }
        return result;
    }

    Os::HResult goBack() override { return step(-1); }
    Os::HResult goForward() override { return step(1); }

    Os::HResult goParent() override
    {
        if (!hasView_) {
            return Os::hresultFromWin32(kPathNotFound);
        }
        QDir folder(QString::fromStdWString(shown_));
        // Fails at the root, which has no parent.
        if (!folder.cdUp()) {
            return Os::hresultFromWin32(kPathNotFound);
        }
        // Goes through browseTo(), so the parent is a new step and goBack() returns to the child.
        return browseTo(QDir::toNativeSeparators(folder.absolutePath()).toStdWString());
    }

    // Shows a folder without touching the history, which is why step() can use it to move along
    // the entries. A path that is relative, missing or no folder is refused before anything
    // changes, so the current view stays.
    Os::HResult show(const std::wstring& folder)
    {
        const QFileInfo info(QString::fromStdWString(folder));
        if (!frame_ || folder.empty() || !info.isAbsolute() || !info.isDir()) {
            return Os::hresultFromWin32(kPathNotFound);
        }
        // Brings different spellings to one form, "/a//b/" to "/a/b", so that browseTo() can
        // compare shown_ with the history as plain text.
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // The first folder is not announced as pending, as there is no view yet to navigate away
        // from.
        if (hasView_ && events_.navigationPending) {
            events_.navigationPending();
        }
        // Both views get the new root, not just the visible one, so that a later change of mode
        // shows the same folder.
        const QModelIndex root = model_->setRootPath(path);
        tree_->setRootIndex(root);
        list_->setRootIndex(root);
        hasView_ = true;
        shown_ = QDir::toNativeSeparators(path).toStdWString();
        // Runs before the caller updates the history, so a handler that looks at it would still
        // find the old position.
        if (events_.navigationComplete) {
            events_.navigationComplete(shown_);
        }
        return Os::kOk;
    }

    // Walks the history in one direction, over folders that have gone since.
    Os::HResult step(int direction)
    {
        while (!history_.empty()) {
            // Signed, so that a step back from entry 0 gives -1 and ends the loop instead of
            // wrapping round.
            const std::ptrdiff_t next = static_cast<std::ptrdiff_t>(historyAt_) + direction;
            if (next < 0 || next >= static_cast<std::ptrdiff_t>(history_.size())) {
                break;
            }
            if (show(history_[static_cast<std::size_t>(next)]) == Os::kOk) {
                historyAt_ = static_cast<std::size_t>(next);
                return Os::kOk;
            }
            // Each failed entry is removed, so the loop gets shorter every time and ends. Going
            // back, the removal shifts the current entry down by one: with A, B, C at index 2 and
            // B gone, the history is A, C at index 1, and A is tried next. Going forward, the next
            // entry moves into the gap and the index stays.
            history_.erase(history_.begin() + next);
            if (direction < 0) {
                --historyAt_;
            }
        }
        return Os::hresultFromWin32(kPathNotFound);
    }

    // False again once the host has deleted the frame, even though a folder was shown.
    bool hasView() const override { return hasView_ && frame_; }

    Os::HResult getViewModeAndIconSize(int& mode, int& iconSize) override
    {
        mode = mode_;
        iconSize = iconSize_;
        return Os::kOk;
    }

    Os::HResult setViewModeAndIconSize(int mode, int iconSize) override
    {
        if (mode < 1 || mode > 8) {
            return Os::kInvalidArgument;
        }
        mode_ = mode;
        // The size is kept within 16 to 256, so 8 becomes 16 and 300 becomes 256. It is stored in
        // the modes that do not use it too, so it applies again on the return to an icon mode.
        iconSize_ = std::clamp(iconSize, kSmallIconSize, kLargestIconSize);
        applyMode();
        return Os::kOk;
    }

    Os::HResult getSortColumns(std::vector<SortColumn>& columns) override
    {
        columns.clear();
        if (sort_) {
            columns.push_back(*sort_);
        }
        return Os::kOk;
    }

    Os::HResult setSortColumns(const std::vector<SortColumn>& columns) override
    {
        if (columns.empty()) {
            sort_.reset();
        } else {
            // Only the first column counts, since the model sorts by one. The direction is brought
            // to 1 or -1, with 0 as ascending, because clickHeader() reverses it by negation.
            sort_ = columns.front();
            sort_->direction = sort_->direction < 0 ? -1 : 1;
        }
        applySort();
        return Os::kOk;
    }

    Os::HResult getColumns(std::vector<FolderColumn>& columns) override
    {
        columns.clear();
        const QHeaderView* header = tree_->header();
        // Walks the places from left to right and looks up the section at each, so the answer
        // follows the order the user dragged the columns into. Hidden sections are skipped.
        for (int visual = 0; visual < kColumnCount; ++visual) {
            const int section = header->logicalIndex(visual);
            if (section >= 0 && section < kColumnCount && !header->isSectionHidden(section)) {
                columns.push_back(static_cast<FolderColumn>(section));
            }
        }
        return Os::kOk;
    }

    Os::HResult setColumns(const std::vector<FolderColumn>& columns) override
    {
        // An empty list would hide every column.
        if (columns.empty()) {
            return Os::kInvalidArgument;
        }
        QHeaderView* header = tree_->header();
        for (int section = 0; section < kColumnCount; ++section) {
            const bool shown = std::find(columns.begin(), columns.end(), static_cast<FolderColumn>(section)) !=
                               columns.end();
            header->setSectionHidden(section, !shown);
        }
        int visual = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // A column listed twice keeps its first place.
            if (std::find(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(i), columns[i]) !=
                columns.begin() + static_cast<std::ptrdiff_t>(i)) {
                continue;
            }
            // The place is looked up anew each time because every move shifts the others. From 0,
            // 1, 2, 3 the list {3, 1} first gives 3, 0, 1, 2; section 1 is now at place 2 and
            // moves to 1, giving 3, 1, 0, 2, with the hidden ones last.
            header->moveSection(header->visualIndex(sectionOf(columns[i])), visual++);
        }
        return Os::kOk;
    }

    Os::HResult getColumnWidth(FolderColumn column, int& width) override
    {
        // A hidden column answers 0, which setColumnWidth() would refuse.
        width = tree_->header()->sectionSize(sectionOf(column));
        return Os::kOk;
    }

    Os::HResult setColumnWidth(FolderColumn column, int width) override
    {
        if (width <= 0) {
            return Os::kInvalidArgument;
        }
        tree_->header()->resizeSection(sectionOf(column), width);
        return Os::kOk;
    }

private:
    void open(const QModelIndex& index)
    {
        // A double click on a file does nothing.
        if (model_->isDir(index)) {
            browseTo(QDir::toNativeSeparators(model_->filePath(index)).toStdWString());
        }
    }

    void clickHeader(int section)
    {
        if (section < 0 || section >= kColumnCount) {
            return;
        }
        const auto column = static_cast<FolderColumn>(section);
        // A click on the sorted column reverses it; another column, or the first click without a
        // sort, starts ascending.
        const int direction = sort_ && sort_->column == column ? -sort_->direction : 1;
        sort_ = SortColumn{column, direction};
        applySort();
    }

    void applySort()
    {
        // Without a sort column the entries keep the order of their names.
        const int section = sort_ ? sectionOf(sort_->column) : 0;
        const Qt::SortOrder order = sort_ && sort_->direction < 0 ? Qt::DescendingOrder : Qt::AscendingOrder;
        model_->sort(section, order);
        // Section -1 takes the arrow away, so the fallback to name order does not look like a
        // chosen sort.
        tree_->header()->setSortIndicator(sort_ ? section : -1, order);
    }

    void applyMode()
    {
        if (mode_ == kDetailsMode) {
            frame_->setCurrentWidget(tree_);
            return;
        }
        // Modes 2 and 3 are lists with small icons, 2 filled row by row and 3 column by column.
        // The modes left over use the icon layout with the chosen size.
        const bool list = mode_ == 2 || mode_ == 3;
        list_->setViewMode(list ? QListView::ListMode : QListView::IconMode);
        list_->setFlow(mode_ == 3 ? QListView::TopToBottom : QListView::LeftToRight);
        list_->setWrapping(true);
        const int size = list ? kSmallIconSize : iconSize_;
        list_->setIconSize(QSize(size, size));
        frame_->setCurrentWidget(list_);
    }

    // Used after construction only by setRect(), and there only while the frame, a child of the
    // host's widget, still exists.
    Ui::Window& host_;
    Events events_;
    QPointer<QStackedWidget> frame_;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QListView* list_ = nullptr;
    bool hasView_ = false;
    // The cleaned path in native form, as show() stored it; empty until the first folder is shown.
    std::wstring shown_;
    // The folders shown, oldest first, and the place of the one shown.
    std::vector<std::wstring> history_;
    // Below history_.size() whenever the history is not empty; 0 while it is.
    std::size_t historyAt_ = 0;
    int mode_ = kDetailsMode;
    int iconSize_ = 48;
    std::optional<SortColumn> sort_ = SortColumn{};
};

}  // namespace

// Writes the set, a space and the column's number, so section 1 ends in " 12".
// parseFolderColumnKey() reads the same form back.
std::wstring folderColumnKey(FolderColumn column)
{
    return std::wstring(kColumnSet) + L" " + std::to_wstring(kColumnNumbers[sectionOf(column)]);
}

bool parseFolderColumnKey(const std::wstring& key, FolderColumn& column)
{
    const std::wstring set(kColumnSet);
    // The size must exceed the set and the space, so at least one character is left for the number
    // and key[set.size()] is within the string.
    if (key.size() <= set.size() + 1 || !sameLetters(key.substr(0, set.size()), set) || key[set.size()] != L' ') {
        return false;
    }
    const std::wstring number = key.substr(set.size() + 1);
    for (int section = 0; section < kColumnCount; ++section) {
        // Compared as text, so "12" is found but "012" is not. An unknown number leaves `column`
        // as it was.
        if (number == std::to_wstring(kColumnNumbers[section])) {
            column = static_cast<FolderColumn>(section);
            return true;
        }
    }
    return false;
}

std::wstring desktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The configured desktop may be unset or not exist on disk; the home folder then takes its
    // place.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) {
        return QDir::toNativeSeparators(QDir::cleanPath(desktop)).toStdWString();
    }
    return QDir::toNativeSeparators(QDir::homePath()).toStdWString();
}

FolderBrowser::~FolderBrowser() = default;

std::unique_ptr<FolderBrowser> FolderBrowser::create(Ui::Window& host, Events events)
{
    return std::make_unique<QtFolderBrowser>(host, std::move(events));
}

}  // namespace Platform::Shell
