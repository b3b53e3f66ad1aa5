#include "platform/shell/FolderBrowser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/time.h>

#include "QtApplication.h"
#include "platform/ui/Window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

namespace {

namespace fs = std::filesystem;
using Platform::Shell::FolderBrowser;
using Platform::Shell::FolderColumn;

// The standard keys of the four columns, and texts that are none of them.
TEST(FolderColumnKeyTest, OnlyTheFourStandardKeysParse)
{
    const std::wstring set = L"{B725F130-47EF-101A-A5F1-02608C9EEBAC}";
    struct Case {
        std::wstring key;
        bool parses;
        FolderColumn column;
    };
    const Case cases[] = {
        {set + L" 10", true, FolderColumn::Name},
        {set + L" 12", true, FolderColumn::Size},
        {set + L" 4", true, FolderColumn::Type},
        {set + L" 14", true, FolderColumn::DateModified},
        {L"{b725f130-47ef-101a-a5f1-02608c9eebac} 14", true, FolderColumn::DateModified},
        {set + L" 11", false, {}},
        {set + L" 010", false, {}},
        {set + L"  10", false, {}},
        {set + L"10", false, {}},
        {set + L" 10 ", false, {}},
        {L"{B725F130-47EF-101A-A5F1-02608C9EEBAD} 10", false, {}},
        {L"B725F130-47EF-101A-A5F1-02608C9EEBAC 10", false, {}},
        {L"", false, {}},
        {L"Name", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.begin(), c.key.end()));
        FolderColumn column = FolderColumn::Name;
        ASSERT_EQ(Platform::Shell::parseFolderColumnKey(c.key, column), c.parses);
        if (c.parses) {
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(Platform::Shell::folderColumnKey(column), set + c.key.substr(set.size()));
        }
    }
}

// A browser in a window of the program over a small folder tree in the case's home.
class FolderBrowserTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        root = fs::path(std::getenv("HOME")) / "browse";
        fs::create_directories(root / "inner");
        std::ofstream(root / "file.txt") << "text";
        window.resize(400, 300);
        window.show();
        Platform::Shell::FolderBrowser::Events events;
        events.navigationPending = [this] { seen.push_back(L"pending"); };
        events.navigationComplete = [this](const std::wstring& folder) { seen.push_back(folder); };
        browser = FolderBrowser::create(window, std::move(events));
        ASSERT_EQ(browser->setRect(0, 0, 400, 300), Platform::Os::kOk);
    }

    QStackedWidget* frame() const { return window.widget()->findChild<QStackedWidget*>("folderBrowser"); }
    QAbstractItemView* shownView() const { return qobject_cast<QAbstractItemView*>(frame()->currentWidget()); }
    QFileSystemModel* model() const { return frame()->findChild<QFileSystemModel*>(); }
    // The row of a name below the shown folder, once the model has read the folder.
    QModelIndex rowOf(const QString& name)
    {
        const QModelIndex parent = shownView()->rootIndex();
        for (int wait = 0; wait < 500; ++wait) {
            for (int row = 0; row < model()->rowCount(parent); ++row) {
                const QModelIndex index = model()->index(row, 0, parent);
                if (index.data().toString() == name) {
                    return index;
                }
            }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return {};
    }
    static std::wstring wide(const fs::path& path) { return std::wstring(path.wstring()); }

    fs::path root;
    Platform::Ui::Window window;
    std::unique_ptr<FolderBrowser> browser;
    std::vector<std::wstring> seen;
};

// Only existing absolute folders are shown; leaving one for another says so first.
TEST_F(FolderBrowserTest, BrowsesOnlyToFolders)
{
    EXPECT_FALSE(browser->hasView());
    EXPECT_NE(browser->browseTo(wide(root / "file.txt")), Platform::Os::kOk);
    EXPECT_NE(browser->browseTo(wide(root / "missing")), Platform::Os::kOk);
    EXPECT_NE(browser->browseTo(L"browse"), Platform::Os::kOk);
    EXPECT_NE(browser->browseTo(L""), Platform::Os::kOk);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(browser->browseTo(wide(root) + L"/inner/../"), Platform::Os::kOk);
    EXPECT_TRUE(browser->hasView());
    EXPECT_EQ(browser->browseTo(wide(root / "inner")), Platform::Os::kOk);
    EXPECT_EQ(seen, (std::vector<std::wstring>{wide(root), L"pending", wide(root / "inner")}));
}

// A double-clicked folder is browsed into; a double-clicked file leaves the folder shown.
// Files drag out as file URLs.
TEST_F(FolderBrowserTest, DoubleClickOpensFoldersAndFilesDragAsUrls)
{
    ASSERT_EQ(browser->browseTo(wide(root)), Platform::Os::kOk);
    const QModelIndex file = rowOf(QStringLiteral("file.txt"));
    ASSERT_TRUE(file.isValid());
    EXPECT_TRUE(model()->flags(file) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(shownView()->dragDropMode(), QAbstractItemView::DragOnly);
    std::unique_ptr<QMimeData> dragged(model()->mimeData({file}));
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdWString(wide(root / "file.txt")))});

    shownView()->doubleClicked(file);
    EXPECT_EQ(seen.size(), 1u);
    shownView()->doubleClicked(rowOf(QStringLiteral("inner")));
    EXPECT_EQ(seen, (std::vector<std::wstring>{wide(root), L"pending", wide(root / "inner")}));
    EXPECT_EQ(model()->filePath(shownView()->rootIndex()), QString::fromStdWString(wide(root / "inner")));
}

// A click reaches the view through the window as the display sends it, not the window's own
// handling that the drawing areas inside it leave their input to: the row clicked is chosen.
TEST_F(FolderBrowserTest, AClickOnTheWindowChoosesTheRowUnderIt)
{
    ASSERT_EQ(browser->browseTo(wide(root)), Platform::Os::kOk);
    const QModelIndex file = rowOf(QStringLiteral("file.txt"));
    ASSERT_TRUE(file.isValid());
    QAbstractItemView* view = shownView();
    QApplication::processEvents();
    const QPoint at = view->viewport()->mapTo(window.widget(), view->visualRect(file).center());
    const QWidget* under = window.widget()->childAt(at);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == view->viewport() || view->isAncestorOf(under));
    EXPECT_FALSE(view->selectionModel()->isSelected(file));

    QWindow* handle = window.widget()->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPointF local = window.widget()->mapTo(window.widget()->window(), at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, local, handle->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &click);
    }
    QApplication::processEvents();
    EXPECT_TRUE(view->selectionModel()->isSelected(file));
}

// The editor's keys (Space plays) must reach the window at start-up: neither view may take the
// keyboard by window activation or Tab, only by a click.
TEST_F(FolderBrowserTest, OnlyAClickGivesAViewTheKeyboard)
{
    ASSERT_EQ(browser->browseTo(wide(root)), Platform::Os::kOk);
    const auto views = frame()->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(views.size(), 2);
    for (QAbstractItemView* view : views) {
        SCOPED_TRACE(view->metaObject()->className());
        EXPECT_EQ(view->focusPolicy() & Qt::TabFocus, 0);
        EXPECT_NE(view->focusPolicy() & Qt::ClickFocus, 0);
    }
}

// Mode 4 shows the details tree, 2 and 3 small-icon lists, the others icons at the given
// size (kept within 16 to 256); other modes are refused.
TEST_F(FolderBrowserTest, ViewModesChooseTheView)
{
    ASSERT_EQ(browser->browseTo(wide(root)), Platform::Os::kOk);
    struct Case {
        int mode;
        int size;
        bool tree;
        QListView::ViewMode listMode;
        int shownSize;
    };
    const Case cases[] = {
        {4, 48, true, QListView::ListMode, 48},     {2, 48, false, QListView::ListMode, 16},
        {3, 48, false, QListView::ListMode, 16},    {1, 96, false, QListView::IconMode, 96},
        {5, 8, false, QListView::IconMode, 16},     {8, 4000, false, QListView::IconMode, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(browser->setViewModeAndIconSize(c.mode, c.size), Platform::Os::kOk);
        QAbstractItemView* view = shownView();
        EXPECT_EQ(qobject_cast<QTreeView*>(view) != nullptr, c.tree);
        if (auto* list = qobject_cast<QListView*>(view)) {
            EXPECT_EQ(list->viewMode(), c.listMode);
            EXPECT_EQ(list->iconSize(), QSize(c.shownSize, c.shownSize));
        }
        int mode = 0;
        int size = 0;
        ASSERT_EQ(browser->getViewModeAndIconSize(mode, size), Platform::Os::kOk);
        EXPECT_EQ(mode, c.mode);
    }
    for (const int refused : {0, -1, 9}) {
        EXPECT_EQ(browser->setViewModeAndIconSize(refused, 48), Platform::Os::kInvalidArgument);
    }
}

// Columns come back in the order set, a clicked header sorts and a second click turns
// the order round; no sort column leaves none.
TEST_F(FolderBrowserTest, ColumnsAndSortFollowTheSettingAndTheHeader)
{
    ASSERT_EQ(browser->browseTo(wide(root)), Platform::Os::kOk);
    const std::vector<FolderColumn> order = {FolderColumn::DateModified, FolderColumn::Name};
    ASSERT_EQ(browser->setColumns(order), Platform::Os::kOk);
    std::vector<FolderColumn> shown;
    ASSERT_EQ(browser->getColumns(shown), Platform::Os::kOk);
    EXPECT_EQ(shown, order);
    EXPECT_EQ(browser->setColumns({}), Platform::Os::kInvalidArgument);
    EXPECT_EQ(browser->setColumnWidth(FolderColumn::Name, 0), Platform::Os::kInvalidArgument);

    ASSERT_EQ(browser->setSortColumns({}), Platform::Os::kOk);
    std::vector<FolderBrowser::SortColumn> sorts;
    ASSERT_EQ(browser->getSortColumns(sorts), Platform::Os::kOk);
    EXPECT_TRUE(sorts.empty());
    auto* tree = frame()->findChild<QTreeView*>();
    for (const int direction : {1, -1}) {
        tree->header()->sectionClicked(1);
        ASSERT_EQ(browser->getSortColumns(sorts), Platform::Os::kOk);
        ASSERT_EQ(sorts.size(), 1u);
        EXPECT_EQ(sorts[0].column, FolderColumn::Size);
        EXPECT_EQ(sorts[0].direction, direction);
    }
}

// An empty rectangle hides the browser; a rectangle places it in client pixels.
TEST_F(FolderBrowserTest, RectanglesPlaceAndHide)
{
    ASSERT_EQ(browser->setRect(30, 40, 100, 50), Platform::Os::kOk);
    EXPECT_EQ(frame()->geometry(), QRect(30, 40, 100, 50));
    EXPECT_FALSE(frame()->isHidden());
    ASSERT_EQ(browser->setRect(0, 0, 0, 0), Platform::Os::kOk);
    EXPECT_TRUE(frame()->isHidden());
}

// Back and forward walk the folders shown; a new folder drops the ones ahead; the parent is a
// new step; a folder removed meanwhile leaves the history; nothing moves past either end.
TEST_F(FolderBrowserTest, HistoryGoesBackForwardAndUp)
{
    fs::create_directories(root / "inner" / "deep");
    fs::create_directories(root / "other");
    const std::wstring top = wide(root);
    const std::wstring inner = wide(root / "inner");
    const std::wstring deep = wide(root / "inner" / "deep");
    const std::wstring other = wide(root / "other");
    const auto now = [this] { return seen.empty() ? std::wstring() : seen.back(); };

    EXPECT_NE(browser->goBack(), Platform::Os::kOk);
    EXPECT_NE(browser->goParent(), Platform::Os::kOk);
    ASSERT_EQ(browser->browseTo(top), Platform::Os::kOk);
    ASSERT_EQ(browser->browseTo(inner), Platform::Os::kOk);
    ASSERT_EQ(browser->browseTo(inner), Platform::Os::kOk);
    ASSERT_EQ(browser->browseTo(deep), Platform::Os::kOk);
    EXPECT_NE(browser->goForward(), Platform::Os::kOk);
    ASSERT_EQ(browser->goBack(), Platform::Os::kOk);
    EXPECT_EQ(now(), inner);
    ASSERT_EQ(browser->goBack(), Platform::Os::kOk);
    EXPECT_EQ(now(), top);
    EXPECT_NE(browser->goBack(), Platform::Os::kOk);
    EXPECT_EQ(now(), top);
    ASSERT_EQ(browser->goForward(), Platform::Os::kOk);
    EXPECT_EQ(now(), inner);
    // A new folder drops "deep" from the history.
    ASSERT_EQ(browser->browseTo(other), Platform::Os::kOk);
    EXPECT_NE(browser->goForward(), Platform::Os::kOk);
    ASSERT_EQ(browser->goParent(), Platform::Os::kOk);
    EXPECT_EQ(now(), top);
    ASSERT_EQ(browser->goBack(), Platform::Os::kOk);
    EXPECT_EQ(now(), other);
    // "inner", two steps back, has gone: back skips it and drops it.
    fs::remove_all(root / "inner");
    ASSERT_EQ(browser->goBack(), Platform::Os::kOk);
    EXPECT_EQ(now(), top);
    ASSERT_EQ(browser->goForward(), Platform::Os::kOk);
    EXPECT_EQ(now(), other);
    ASSERT_EQ(browser->goForward(), Platform::Os::kOk);
    EXPECT_EQ(now(), top);
    EXPECT_NE(browser->goForward(), Platform::Os::kOk);
    ASSERT_EQ(browser->browseTo(L"/"), Platform::Os::kOk);
    EXPECT_NE(browser->goParent(), Platform::Os::kOk);
    EXPECT_EQ(now(), L"/");
}

// The desktop folder when there is one, else the home folder.
// Sizes and dates as the Japanese interface writes them, whatever the desktop's locale: whole
// kilobytes rounded up with thousands commas, year/month/day hour:minute; folders show no size.
TEST_F(FolderBrowserTest, SizesAndDatesAreWrittenTheJapaneseWay)
{
    fs::resize_file(root / "file.txt", 0);
    std::ofstream(root / "small.txt") << "text";
    std::ofstream(root / "big.avi").close();
    fs::resize_file(root / "big.avi", 37444000);
    // 2026-12-17 14:09:30 local time.
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 17;
    local.tm_hour = 14;
    local.tm_min = 9;
    local.tm_sec = 30;
    local.tm_isdst = -1;
    const timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(::utimes((root / "big.avi").c_str(), times), 0);
    ASSERT_EQ(browser->browseTo(wide(root)), Platform::Os::kOk);
    struct Case {
        const char* name;
        int column;
        QString shown;
    };
    const Case cases[] = {
        {"big.avi", 1, QStringLiteral("36,567 KB")}, {"big.avi", 3, QStringLiteral("2026/12/17 14:09")},
        {"small.txt", 1, QStringLiteral("1 KB")},    {"file.txt", 1, QStringLiteral("0 KB")},
        {"inner", 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.column));
        const QModelIndex row = rowOf(QString::fromUtf8(c.name));
        ASSERT_TRUE(row.isValid());
        const QModelIndex cell = row.siblingAtColumn(c.column);
        // The model reads the file's details after its name.
        for (int wait = 0; wait < 500 && cell.data().toString() != c.shown; ++wait) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(cell.data().toString().toStdString(), c.shown.toStdString());
    }
}

TEST(DesktopFolderTest, IsTheDesktopOrHome)
{
    TestSupport::ensureQtApplication();
    const fs::path home(std::getenv("HOME"));
    fs::remove_all(home / "Desktop");
    EXPECT_EQ(Platform::Shell::desktopFolder(), home.wstring());
    fs::create_directories(home / "Desktop");
    EXPECT_EQ(Platform::Shell::desktopFolder(), (home / "Desktop").wstring());
}

}  // namespace
