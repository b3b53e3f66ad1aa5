/*
 * Checks how an explorer control carries its folder, view mode, sort order and columns between an
 * INI section and a live folder browser. Cases start from the fixture's make(), which fills the
 * section, wires up a control and lays it out; given a visible rectangle, that layout leaves a
 * browser showing the first folder. The tests then navigate, resize or change the view, and
 * compare the control's fields, the Qt widgets, the recorded navigations and the stored section.
 * The rectangle in area and the factory in maker take effect through make(), so a test that needs
 * other values sets them first. The control writes its section when it is destroyed, so tests that
 * check the stored result reset it before reading.
 */
#include "window/widget/ExplorerControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileListRow.h"
#include "TextReference.h"
#include "WidgetFixture.h"
#include "core/IniFile.h"
#include "core/LogCapture.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "platform/shell/FolderBrowser.h"

#include <QWidget>

namespace explorer_control_test {

namespace {

namespace fs = std::filesystem;
using Platform::Shell::FolderBrowser;
using Platform::Shell::FolderColumn;

// The one section that make() fills, the control is bound to and the script reads back; all three
// have to agree on it.
constexpr const char* kSection = "Window.explorer:test";

// Column keys come as wide strings while the saved values and the expected file lines are UTF-8,
// so they are converted here.
std::string key(FolderColumn column)
{
    return System::wideToUtf8(Platform::Shell::folderColumnKey(column));
}

// Fails reading the view's mode, as a browser whose view went away would.
class FailingBrowser final : public FolderBrowser {
public:
    // Takes over the real browser and forwards to it, so navigation, sorting and columns work as
    // usual and only the mode read goes wrong.
    explicit FailingBrowser(std::unique_ptr<FolderBrowser> real) : real_(std::move(real)) {}
    Platform::Os::HResult setRect(int x, int y, int w, int h) override { return real_->setRect(x, y, w, h); }
    Platform::Os::HResult browseTo(const std::wstring& folder) override { return real_->browseTo(folder); }
    Platform::Os::HResult goBack() override { return real_->goBack(); }
    Platform::Os::HResult goForward() override { return real_->goForward(); }
    Platform::Os::HResult goParent() override { return real_->goParent(); }
    bool hasView() const override { return real_->hasView(); }
    // Leaves both outputs untouched, so a caller that ignored the result would go on with whatever
    // its variables held before.
    Platform::Os::HResult getViewModeAndIconSize(int&, int&) override { return Platform::Os::kFail; }
    Platform::Os::HResult setViewModeAndIconSize(int m, int s) override { return real_->setViewModeAndIconSize(m, s); }
    Platform::Os::HResult getSortColumns(std::vector<SortColumn>& c) override { return real_->getSortColumns(c); }
    Platform::Os::HResult setSortColumns(const std::vector<SortColumn>& c) override { return real_->setSortColumns(c); }
    Platform::Os::HResult getColumns(std::vector<FolderColumn>& c) override { return real_->getColumns(c); }
    Platform::Os::HResult setColumns(const std::vector<FolderColumn>& c) override { return real_->setColumns(c); }
    Platform::Os::HResult getColumnWidth(FolderColumn c, int& w) override { return real_->getColumnWidth(c, w); }
    Platform::Os::HResult setColumnWidth(FolderColumn c, int w) override { return real_->setColumnWidth(c, w); }

private:
    std::unique_ptr<FolderBrowser> real_;
};

// A folder tree in the case's own home, and explorer controls over the whole client area
// whose setting is what the case saved before.
class ExplorerControlTest : public WidgetTest::WidgetFixture {
protected:
    void SetUp() override
    {
        // HOME has to be set by now: a null result from getenv cannot be made into a path.
        root = fs::path(std::getenv("HOME")) / "browse";
        fs::create_directories(root / "photos" / "2024");
        fs::create_directories(root / "music");
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before any browser lists the folder.
        std::ofstream(root / "notes.txt") << "notes";
        std::ofstream(root / "photos" / "a.png") << "png";
    }

    // Builds a control from exactly the given settings. The callback captures the fixture, so the
    // control must not outlive the test.
    std::unique_ptr<Control::ExplorerControl> make(const std::map<std::string, std::string>& saved,
                                                   std::vector<FolderColumn> defaults = {
                                                       FolderColumn::Name, FolderColumn::Size,
                                                       FolderColumn::DateModified})
    {
        System::IniFile& store = *Setting::getUserSettingStore();
        // Clears what an earlier control of the same test wrote on destruction; otherwise its keys
        // would mix with the ones saved here.
        store.getSectionMap(kSection).clear();
        for (const auto& [name, value] : saved) {
            store.getValue(kSection, name.c_str()).text = value;
        }
        auto control = std::make_unique<Control::ExplorerControl>(list.get(), 0, 0, 0, 0);
        control->setSectionName(kSection);
        control->defaultColumns = std::move(defaults);
        // The control's folderPath already names the new folder when this runs, so recording it
        // gives the sequence of folders reached.
        control->onNavigate = [this](Control::ExplorerControl& shown) { navigated.push_back(shown.folderPath); };
        control->makeBrowser = maker;
        // Has to come last: the layout creates the browser and makes the first navigation, so the
        // section, default columns, callback and factory must be in place before it.
        list->updateRect();
        return control;
    }

    // Finds the browser's widget by its object name; null means that no browser exists, which one
    // test relies on.
    QWidget* browserWidget() const { return window->widget()->findChild<QWidget*>("folderBrowser"); }

    static std::wstring wide(const fs::path& path) { return System::utf8ToWide(path.string()); }

    fs::path root;
    // Grows with each navigation of each control made in the test and is never cleared, so the
    // first navigation inside make() counts too.
    std::vector<std::wstring> navigated;
    // Copied into the control by make(), so replacing it afterwards does not affect a control that
    // already exists.
    Control::ExplorerControl::BrowserMaker maker = &FolderBrowser::create;
};

// The saved columns as the view gets them: a list that does not parse, or whose count
// differs from "ColumnNum", gives the default columns at the view's own widths, and so
// does each width of 0 or less; a width reads as strtol reads it.
TEST_F(ExplorerControlTest, SavedColumnsApplyOrFallBackToTheDefaults)
{
    const std::string name = key(FolderColumn::Name);
    const std::string size = key(FolderColumn::Size);
    const std::string type = key(FolderColumn::Type);
    // Filled from a first control that shows all four columns with no saved widths. The inner
    // scope destroys that control before the cases start, so its closing save cannot land in a
    // case's section.
    std::map<FolderColumn, int> viewWidths;
    {
        auto all = make({{"FolderPath", root.string()}},
                        {FolderColumn::Name, FolderColumn::Size, FolderColumn::Type, FolderColumn::DateModified});
        for (const FolderColumn column :
             {FolderColumn::Name, FolderColumn::Size, FolderColumn::Type, FolderColumn::DateModified}) {
            ASSERT_EQ(all->getBrowser()->getColumnWidth(column, viewWidths[column]), Platform::Os::kOk);
            ASSERT_GT(viewWidths[column], 0);
        }
    }
    // Marks a width that the view chooses itself; the loop below replaces it with the measured
    // one. Measured widths are asserted to be above 0, so -1 cannot be mistaken for one.
    constexpr int kView = -1;
    const std::vector<std::pair<FolderColumn, int>> defaults = {
        {FolderColumn::Name, kView}, {FolderColumn::Size, kView}, {FolderColumn::DateModified, kView}};
    struct Case {
        const char* name;
        std::string num;
        std::string list;
        std::string widths;
        std::vector<std::pair<FolderColumn, int>> shown;
    };
    // A bad entry discards the whole list, not just its own column: "120,abc" for name and size
    // gives the three defaults, and the 120 is lost. A width of 0 or less is milder: "0,150" keeps
    // both columns, with the view's width for name and 150 for type.
    const Case cases[] = {
        {"nothing saved", "0", "", "", defaults},
        {"saved", "2", size + "," + name, "120,80", {{FolderColumn::Size, 120}, {FolderColumn::Name, 80}}},
        {"three counted, two keys", "3", name + "," + size, "10,20,30", defaults},
        {"three counted, two widths", "3", name + "," + size + "," + type, "10,20", defaults},
        {"width without digits", "2", name + "," + size, "120,abc", defaults},
        {"width out of range", "1", name, "99999999999", defaults},
        {"unknown key", "1", "{B725F130-47EF-101A-A5F1-02608C9EEBAC} 11", "50", defaults},
        {"key of another set", "1", "{00000000-47EF-101A-A5F1-02608C9EEBAC} 10", "50", defaults},
        {"width 0 keeps the view's", "2", name + "," + type, "0,150", {{FolderColumn::Name, kView},
                                                                         {FolderColumn::Type, 150}}},
        {"negative width keeps the view's", "1", size, "-5", {{FolderColumn::Size, kView}}},
        {"blank and sign", "2", name + "," + size, " 120,+90", {{FolderColumn::Name, 120}, {FolderColumn::Size, 90}}},
        {"digits then letters", "1", type, "75px", {{FolderColumn::Type, 75}}},
        {"lower-case set", "1", "{b725f130-47ef-101a-a5f1-02608c9eebac} 12", "60", {{FolderColumn::Size, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = make({{"FolderPath", root.string()}, {"ColumnNum", c.num}, {"ColumnList", c.list},
                             {"ColumnWidth", c.widths}});
        // Checked before saving, so it shows what loading alone settled on: a saved count of 0 has
        // already become 3, the number of default columns.
        EXPECT_EQ(control->columnNum, static_cast<std::int32_t>(c.shown.size()));
        // Reads the columns back from the view into the control's fields, so the comparisons below
        // test what the view really shows and not the text that was loaded.
        control->saveSetting();
        std::wstring list;
        std::wstring widths;
        // Builds the expected text in shown order. For the case "saved" this gives the size key,
        // then the name key, with widths "120,80".
        for (const auto& [column, width] : c.shown) {
            list += (list.empty() ? L"" : L",") + Platform::Shell::folderColumnKey(column);
            widths += (widths.empty() ? L"" : L",") + std::to_wstring(width == kView ? viewWidths[column] : width);
        }
        EXPECT_EQ(control->columnNum, static_cast<std::int32_t>(c.shown.size()));
        EXPECT_EQ(control->columnList, list);
        EXPECT_EQ(control->columnWidth, widths);
    }
}

// Navigations save the view before they leave a folder and apply the setting after, so
// every folder shows alike; the section reaches the store when the control goes, and
// another reader reads it the same.
TEST_F(ExplorerControlTest, NavigationsKeepTheViewAndTheSectionReadsBack)
{
    const std::string size = key(FolderColumn::Size);
    auto control = make({{"FolderPath", root.string()}, {"SortColumn", size}, {"SortDirection", "-1"}});
    ASSERT_TRUE(control->isInitialized());
    EXPECT_EQ(navigated, std::vector<std::wstring>{wide(root)});
    // Refers to the browser the control holds, so it is good only until the reset below; the
    // widths needed for the expected file are read before that.
    FolderBrowser& browser = *control->getBrowser();
    std::vector<FolderBrowser::SortColumn> sorts;
    ASSERT_EQ(browser.getSortColumns(sorts), Platform::Os::kOk);
    ASSERT_EQ(sorts.size(), 1u);
    EXPECT_EQ(sorts[0].column, FolderColumn::Size);
    EXPECT_EQ(sorts[0].direction, -1);

    // The user changes the view, then opens a folder: it shows the same way.
    ASSERT_EQ(browser.setViewModeAndIconSize(1, 96), Platform::Os::kOk);
    ASSERT_EQ(browser.setColumnWidth(FolderColumn::Name, 222), Platform::Os::kOk);
    // The save that precedes the navigation picks up mode 1, icon size 96 and width 222 from the
    // view; the checks after it show that the new folder was given the same values.
    EXPECT_TRUE(control->browseTo(wide(root / "photos")));
    EXPECT_EQ(control->folderViewMode, 1);
    EXPECT_EQ(control->folderIconSize, 96);
    int mode = 0;
    int iconSize = 0;
    ASSERT_EQ(browser.getViewModeAndIconSize(mode, iconSize), Platform::Os::kOk);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(iconSize, 96);
    EXPECT_TRUE(control->browseTo(wide(root / "photos" / "2024")));
    EXPECT_EQ(navigated, (std::vector<std::wstring>{wide(root), wide(root / "photos"), wide(root / "photos" / "2024")}));
    // Only the name width was set by hand. The other two depend on the view, so they are read here
    // and used in the expected lines instead of fixed numbers.
    int nameWidth = 0;
    int sizeWidth = 0;
    int dateWidth = 0;
    ASSERT_EQ(browser.getColumnWidth(FolderColumn::Name, nameWidth), Platform::Os::kOk);
    ASSERT_EQ(browser.getColumnWidth(FolderColumn::Size, sizeWidth), Platform::Os::kOk);
    ASSERT_EQ(browser.getColumnWidth(FolderColumn::DateModified, dateWidth), Platform::Os::kOk);
    EXPECT_EQ(nameWidth, 222);
    // Destruction puts the section into the store, so this has to happen before the store is
    // written to a file.
    control.reset();

    const std::string file = (fs::path(std::getenv("HOME")) / "settings.ini").string();
    Setting::getUserSettingStore()->saveFile(System::utf8ToWide(file));
    std::vector<std::string> read = TextReference::runScript(
        "tests/tools/ini_section.py", TextReference::quoted(file) + " " + TextReference::quoted(kSection));
    std::vector<std::string> expected = {
        "FolderPath=" + (root / "photos" / "2024").string(),
        "FolderViewMode=1",
        "FolderIconSize=96",
        "SortColumn=" + size,
        "SortDirection=-1",
        "ColumnNum=3",
        "ColumnList=" + key(FolderColumn::Name) + "," + size + "," + key(FolderColumn::DateModified),
        "ColumnWidth=222," + std::to_string(sizeWidth) + "," + std::to_string(dateWidth),
    };
    // The store keeps its own key order.
    std::sort(read.begin(), read.end());
    // Both sides are sorted, so the comparison covers the exact set of lines, and an extra or
    // missing key fails it, while order does not matter.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
}

// At the widths the view starts with, the size and date columns show their whole texts: the
// date's time is not cut off.
TEST_F(ExplorerControlTest, TheStartWidthsShowWholeSizesAndDates)
{
    auto control = make({{"FolderPath", root.string()}});
    ASSERT_TRUE(control->isInitialized());
    // Guards the lookup so that a missing browser ends in the assertion below and not in a null
    // dereference.
    auto* list = browserWidget() != nullptr ? browserWidget()->findChild<QTreeView*>() : nullptr;
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* model = list->model();
    const QModelIndex row = TestSupport::waitForFileRow(*list, QStringLiteral("notes.txt"), 3);
    ASSERT_TRUE(row.isValid());
    // These are model columns, not positions among the shown ones: date is 3 here although it is
    // third in the default list. The header's sectionSize takes the same logical index.
    for (const int column : {1, 3}) {
        const QString text = model->index(row.row(), column, row.parent()).data().toString();
        EXPECT_GT(list->header()->sectionSize(column), list->fontMetrics().horizontalAdvance(text))
            << column << " " << text.toStdString();
    }
}

// A saved folder that is gone shows the desktop, which "FolderPath" then holds.
TEST_F(ExplorerControlTest, AFolderThatIsGoneShowsTheDesktop)
{
    auto control = make({{"FolderPath", (root / "gone").string()}});
    const std::wstring desktop = Platform::Shell::desktopFolder();
    EXPECT_EQ(navigated, std::vector<std::wstring>{desktop});
    EXPECT_EQ(control->folderPath, desktop);
    // An empty path also counts as a successful navigation and ends at the desktop.
    EXPECT_TRUE(control->browseTo(L""));
    EXPECT_EQ(navigated.back(), desktop);
}

// A hidden panel's rectangle hides the browser and keeps it; shown again it comes back
// on the rectangle without a new navigation.
TEST_F(ExplorerControlTest, HidingKeepsTheBrowserAtAnEmptyRectangle)
{
    // Order is x, y, width, height, as the geometry check below shows. It is set before make()
    // because the first layout already uses it.
    area = {20, 10, 200, 150};
    auto control = make({{"FolderPath", root.string()}});
    FolderBrowser* browser = control->getBrowser();
    QWidget* shown = browserWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(shown->geometry(), QRect(20, 10, 200, 150));
    // An empty rectangle placed far outside, at 65536 in both directions; the next layout hides
    // the widget because of it.
    area = {0x10000, 0x10000, 0, 0};
    list->updateRect();
    EXPECT_TRUE(shown->isHidden());
    // The same pointer means that the browser was kept and not rebuilt, which is also why the
    // widget pointer taken earlier can still be used.
    EXPECT_EQ(control->getBrowser(), browser);
    area = {20, 10, 200, 150};
    list->updateRect();
    EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(shown->geometry(), QRect(20, 10, 200, 150));
    // The single entry is the navigation made inside make(); neither hiding nor showing added one.
    EXPECT_EQ(navigated.size(), 1u);
}

// A control that never got a rectangle makes no browser and keeps what it read.
TEST_F(ExplorerControlTest, NoBrowserBeforeAVisibleRectangle)
{
    area = {0, 0, 0, 0};
    auto control = make({{"FolderPath", root.string()}, {"FolderViewMode", "3"}});
    EXPECT_FALSE(control->isInitialized());
    EXPECT_EQ(browserWidget(), nullptr);
    control.reset();
    // Read after the control is gone, so it shows that destruction without a browser did not
    // replace the saved mode with a default.
    EXPECT_EQ(Setting::getUserSettingStore()->getValue(kSection, "FolderViewMode").text, "3");
}

// A view that cannot be read fails each save before a navigation and in the destructor:
// logged, never raised, and the section still reaches the store.
TEST_F(ExplorerControlTest, AFailingSaveIsLoggedNeverRaised)
{
    // Wraps the browser the normal factory creates, so the control works with a real view whose
    // mode read fails.
    maker = [](Platform::Ui::Window& host, FolderBrowser::Events events) -> std::unique_ptr<FolderBrowser> {
        return std::make_unique<FailingBrowser>(FolderBrowser::create(host, std::move(events)));
    };
    // Starts before the control exists and is read after it is destroyed, so the warning from the
    // destructor is captured as well.
    LogCapture log;
    auto control = make({{"FolderPath", root.string()}, {"FolderViewMode", "3"}});
    // The inner check requires the navigation to succeed even though the save before it failed;
    // the outer one requires that no exception gets out.
    EXPECT_NO_THROW(EXPECT_TRUE(control->browseTo(wide(root / "music"))));
    EXPECT_NO_THROW(control.reset());
    long saves = 0;
    long destroys = 0;
    for (const std::string& line : log.texts()) {
        // rfind with position 0 matches only at the start of the line, so this is a prefix test,
        // and text after the prefix may vary.
        saves += line.rfind("WARN|Control::ExplorerControl::saveSetting|saveSetting failed", 0) == 0 ? 1 : 0;
        destroys += line.rfind("WARN|Control::ExplorerControl::~ExplorerControl|saveSetting failed", 0) == 0 ? 1 : 0;
    }
    // One warning for the one browseTo above; the first navigation inside make() adds none, and
    // the destructor's is counted separately.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(destroys, 1);
    EXPECT_TRUE(log.contains("folderView2->GetViewModeAndIconSize"));
    System::IniFile& store = *Setting::getUserSettingStore();
    // The folder reached by the navigation is stored although both saves failed, while the mode,
    // which could not be read from the view, keeps its loaded value of 3.
    EXPECT_EQ(store.getValue(kSection, "FolderPath").text, (root / "music").string());
    EXPECT_EQ(store.getValue(kSection, "FolderViewMode").text, "3");
}

}  // namespace

}  // namespace explorer_control_test
