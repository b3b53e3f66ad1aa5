#include "panel/tool/ExplorerComponent.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "ChildProcess.h"
#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/ListPopup.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WaitHandles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/ListBox.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/widget/EditControl.h"
#include "window/widget/ExplorerControl.h"
#include "window/widget/IconButtonControl.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QDialog>

namespace fs = std::filesystem;

namespace {

using Bookmark = Component::ExplorerComponent::Bookmark;

std::string explorerFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs Python's configparser over the file: one line "section|name|path" per section, in file order.
std::string configparserReads(const fs::path& path)
{
    const fs::path out = fs::path(std::getenv("QV_TEST_TMP")) / "configparser.txt";
    const std::string command = "/usr/bin/python3 -c 'import configparser, sys\n"
                                "p = configparser.ConfigParser(interpolation=None)\n"
                                "p.optionxform = str\n"
                                "p.read(sys.argv[1], encoding=\"utf-8\")\n"
                                "for s in p.sections():\n"
                                "    print(\"%s|%s|%s\" % (s, p.get(s, \"name\"), p.get(s, \"path\")))' \"" +
                                path.string() + "\" > \"" + out.string() + "\"";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("configparser could not read " + path.string());
    }
    return explorerFileBytes(out);
}

// The program's folders under the case's own install folder, and the bookmark list emptied.
struct ExplorerInstalled {
    ExplorerInstalled()
    {
        TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        Component::ExplorerComponent::getBookmarks().clear();
        fs::remove(file());
    }
    ~ExplorerInstalled()
    {
        Component::ExplorerComponent::getBookmarks().clear();
        System::FileName::resetVariableList();
    }
    static fs::path file()
    {
        return fs::path(System::wideToUtf8(System::FileName::expandedPath(L"%AppData%/explorer.ini")));
    }
};

class ExplorerBookmarkFileTest : public testing::Test {
protected:
    ExplorerInstalled installed;
};

// The list as the file holds it: CR LF lines of numbered sections, read back by configparser
// and by the program alike, values as they were (UTF-8, "=" and spaces kept).
TEST_F(ExplorerBookmarkFileTest, SavedBookmarksReadBackInConfigparserAndTheProgram)
{
    const std::vector<Bookmark> list = {
        {L"clips", L"/media/clips.2024"}, {L"写真 2", L"/home/u/写真"}, {L"a=b", L"/x y/z"}};
    Component::ExplorerComponent::getBookmarks() = list;
    ASSERT_TRUE(Component::ExplorerComponent::saveBookmarks());
    const std::string bytes = explorerFileBytes(ExplorerInstalled::file());
    EXPECT_EQ(bytes, "[bookmark.0]\r\nname=clips\r\npath=/media/clips.2024\r\n"
                     "[bookmark.1]\r\nname=写真 2\r\npath=/home/u/写真\r\n"
                     "[bookmark.2]\r\nname=a=b\r\npath=/x y/z\r\n");
    EXPECT_EQ(configparserReads(ExplorerInstalled::file()),
              "bookmark.0|clips|/media/clips.2024\nbookmark.1|写真 2|/home/u/写真\nbookmark.2|a=b|/x y/z\n");

    Component::ExplorerComponent::getBookmarks().clear();
    Component::ExplorerComponent::loadBookmarks();
    const auto& loaded = Component::ExplorerComponent::getBookmarks();
    ASSERT_EQ(loaded.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(loaded[i].name, list[i].name);
        EXPECT_EQ(loaded[i].path, list[i].path);
    }
}

// A file another program wrote with configparser loads section by section up to the first
// one that is missing, empty or lacks a key; no file loads nothing.
TEST_F(ExplorerBookmarkFileTest, AFileWrittenByPythonLoadsUpToTheFirstBadSection)
{
    struct Case {
        const char* name;
        // Python literal: a list of (section, {key: value}).
        const char* sections;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {"all in order", "[(\"bookmark.0\", {\"name\": \"a\", \"path\": \"/a\"}), (\"bookmark.1\", {\"name\": \"b\", \"path\": \"/b\"})]",
         {L"a", L"b"}},
        {"a gap ends it", "[(\"bookmark.0\", {\"name\": \"a\", \"path\": \"/a\"}), (\"bookmark.2\", {\"name\": \"c\", \"path\": \"/c\"})]",
         {L"a"}},
        {"an empty section ends it",
         "[(\"bookmark.0\", {\"name\": \"a\", \"path\": \"/a\"}), (\"bookmark.1\", {}), (\"bookmark.2\", {\"name\": \"c\", \"path\": \"/c\"})]",
         {L"a"}},
        {"a missing key ends it",
         "[(\"bookmark.0\", {\"name\": \"a\", \"path\": \"/a\"}), (\"bookmark.1\", {\"name\": \"b\"}), "
         "(\"bookmark.2\", {\"name\": \"c\", \"path\": \"/c\"})]",
         {L"a"}},
        {"no section 0", "[(\"bookmark.1\", {\"name\": \"b\", \"path\": \"/b\"})]", {}},
        {"other sections ignored",
         "[(\"other\", {\"x\": \"1\"}), (\"bookmark.0\", {\"name\": \"ä\", \"path\": \"/ä\"})]", {L"ä"}},
        {"no file", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(ExplorerInstalled::file());
        if (c.sections != nullptr) {
            const std::string command = std::string("/usr/bin/python3 -c 'import configparser, sys\n"
                                                    "p = configparser.ConfigParser(interpolation=None)\n"
                                                    "p.optionxform = str\n"
                                                    "for s, keys in ") +
                                        c.sections +
                                        ":\n"
                                        "    p[s] = keys\n"
                                        "with open(sys.argv[1], \"w\", encoding=\"utf-8\") as f:\n"
                                        "    p.write(f, space_around_delimiters=False)' \"" +
                                        ExplorerInstalled::file().string() + "\"";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        Component::ExplorerComponent::getBookmarks() = {{L"stale", L"/stale"}};
        Component::ExplorerComponent::loadBookmarks();
        std::vector<std::wstring> names;
        for (const Bookmark& bookmark : Component::ExplorerComponent::getBookmarks()) {
            names.push_back(bookmark.name);
            EXPECT_EQ(bookmark.path, L"/" + bookmark.name);
        }
        EXPECT_EQ(names, c.names);
    }
}

// A name or folder with a line break would read back as something else: it alone is left out
// and the others stay numbered from 0.
TEST_F(ExplorerBookmarkFileTest, AnUnwritableBookmarkIsLeftOut)
{
    Component::ExplorerComponent::getBookmarks() = {{L"a", L"/a"}, {L"b", L"/line\nbreak"}, {L"c", L"/c"}};
    ASSERT_TRUE(Component::ExplorerComponent::saveBookmarks());
    EXPECT_EQ(configparserReads(ExplorerInstalled::file()), "bookmark.0|a|/a\nbookmark.1|c|/c\n");
}

// A save the file-size limit stops leaves the old bytes and no temporary file, and is logged.
TEST_F(ExplorerBookmarkFileTest, AFailedSaveKeepsTheOldFile)
{
    Component::ExplorerComponent::getBookmarks() = {{L"old", L"/old"}};
    ASSERT_TRUE(Component::ExplorerComponent::saveBookmarks());
    const std::string old = explorerFileBytes(ExplorerInstalled::file());
    const int status = TestSupport::runChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        std::vector<std::string> warnings;
        System::Log::handler = [&warnings](const System::Log::Type* type, const char* source, const char*) {
            if (type == &System::Log::WARN && std::string(source).find("saveBookmarks") != std::string::npos) {
                warnings.push_back(source);
            }
        };
        std::vector<Bookmark>& list = Component::ExplorerComponent::getBookmarks();
        for (int i = 0; i < 50; ++i) {
            list.push_back({L"bookmark " + std::to_wstring(i), L"/some/long/folder/path/" + std::to_wstring(i)});
        }
        const rlimit limit{256, 256};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = Component::ExplorerComponent::saveBookmarks();
        return !saved && warnings.size() == 1 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(explorerFileBytes(ExplorerInstalled::file()), old);
    for (const auto& entry : fs::directory_iterator(ExplorerInstalled::file().parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("explorer.ini", 0) != 0 || name == "explorer.ini") << name;
    }
}

// The last component of the folder up to its last ".".
TEST(ExplorerProposalTest, TheNameIsTheLastComponentBeforeItsLastDot)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/media/clips.2024", L"clips"},
        {L"/media/clips", L"clips"},
        {L"/media/a.b.c", L"a.b"},
        {L"/media.d/clips", L"clips"},
        {L"/media/.hidden", L""},
        {L"/", L""},
        {L"C:\\media\\clips.2024", L"clips"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(Component::ExplorerComponent::proposeBookmarkName(path), name) << System::wideToUtf8(path);
    }
}

// Names in natural order: case ignored, digits as numbers; equal names keep their order.
TEST(ExplorerSortTest, NamesSortNaturallyAndStably)
{
    auto& list = Component::ExplorerComponent::getBookmarks();
    list = {{L"clip10", L"/1"}, {L"Clip2", L"/2"}, {L"b", L"/3"}, {L"same", L"/4"},
            {L"clip1", L"/5"},  {L"Same", L"/6"},  {L"a", L"/7"}};
    Component::ExplorerComponent::sortBookmarks();
    std::vector<std::wstring> paths;
    for (const Bookmark& bookmark : list) {
        paths.push_back(bookmark.path);
    }
    list.clear();
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"/7", L"/3", L"/5", L"/2", L"/1", L"/4", L"/6"}));
}

// Two explorers over a folder tree of the case's own; the first over the whole layout.
class ExplorerComponentTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    ExplorerComponentTest()
    {
        // The loop's timers (the tooltip's), as the program wires them in app/.
        hooks->addLoopHandle = [](Sync::WaitHandle handle, std::function<void()> callback) {
            Platform::Ui::addWaitHandle(handle.fd, handle.resetByWait, std::move(callback));
            return true;
        };
        hooks->removeLoopHandle = [](Sync::WaitHandle handle) { Platform::Ui::removeWaitHandle(handle.fd); };
        root = fs::path(std::getenv("QV_TEST_TMP")) / "media";
        fs::create_directories(root / "clips.2024" / "inner");
        fs::create_directories(root / "other");
        System::IniFile& store = *Setting::getUserSettingStore();
        for (const auto& [key, value] : {std::pair{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"},
                                         {"area", "4"}, {"hide", "0"}}) {
            store.getValue("Window.explorer:1", key).text = value;
        }
        store.getValue("Window.explorer:1", "FolderPath").text = root.string();
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return Platform::Ui::kResultOk;
        });
        first = std::make_unique<Component::ExplorerComponent>(0);
        second = std::make_unique<Component::ExplorerComponent>(1);
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::getInstance();
        windows.layoutWidth = 600 + Window::WindowService::separatorSize() - 2;
        windows.layoutHeight = 400 + Window::WindowService::separatorSize();
        windows.relayout(true);
        windows.getMainWindow()->show();
        QApplication::processEvents();
    }
    ~ExplorerComponentTest() override
    {
        second.reset();
        first.reset();
        Platform::Ui::setDialogDriver({});
        Platform::Ui::setMessageBoxSink({});
        Window::ListBox::reset();
        Window::ToolTips::reset();
    }

    static std::wstring wide(const fs::path& path) { return System::utf8ToWide(path.string()); }

    // The name dialog answered: what it proposed is kept, then the answer typed (none: OK as is).
    void answerName(const wchar_t* typed = nullptr, int button = 6)
    {
        Platform::Ui::setDialogDriver([this, typed, button](QDialog& window) {
            dialogTitle = window.windowTitle().toStdWString();
            const auto controls = Platform::Ui::dialogInputs(window);
            ASSERT_EQ(controls.size(), 1u);
            proposed = Platform::Ui::controlText(controls[0]);
            if (typed != nullptr) {
                Platform::Ui::setControlText(controls[0], typed);
            }
            Platform::Ui::pressDialogCommand(window, button);
        });
    }

    std::vector<std::wstring> bookmarkNames() const
    {
        std::vector<std::wstring> names;
        for (const Bookmark& bookmark : Component::ExplorerComponent::getBookmarks()) {
            names.push_back(bookmark.name);
        }
        return names;
    }

    // The panel menu's captions ("~" marks a grey entry, "-" a separator) down to the window entries.
    std::vector<std::wstring> menuLines(Window::PopupMenu& menu)
    {
        first->createPanelMenu(menu);
        std::vector<std::wstring> lines;
        for (int i = 0; i < Platform::Ui::itemCount(menu.menu) && lines.size() < 5; ++i) {
            if (Platform::Ui::isSeparatorAt(menu.menu, i)) {
                lines.push_back(L"-");
                continue;
            }
            const bool grey = !Platform::Ui::isPositionEnabled(menu.menu, i);
            lines.push_back((grey ? L"~" : L"") + Platform::Ui::positionText(menu.menu, i));
        }
        return lines;
    }

    void click(Control::IconButtonControl& button) { button.clickCallback(button); }

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    ExplorerInstalled installed;
    System::Singleton<Setting::SettingService> settingsHolder;
    System::Singleton<Event::EventService> eventHolder;
    System::Singleton<Window::MouseCursor> cursorHolder;
    System::Singleton<Resource::ResourceService> resourceHolder;
    System::Singleton<Window::WindowService> windowHolder;
    fs::path root;
    std::unique_ptr<Component::ExplorerComponent> first;
    std::unique_ptr<Component::ExplorerComponent> second;
    std::vector<std::wstring> boxes;
    std::wstring dialogTitle;
    std::wstring proposed;
};

// Each explorer has its number in its names; the second starts hidden; a rebuild is refused.
TEST_F(ExplorerComponentTest, InstancesAreNumberedFromOne)
{
    EXPECT_EQ(first->name, L"メディアエクスプローラー:1");
    EXPECT_EQ(first->sectionName, "Window.explorer:1");
    EXPECT_EQ(second->name, L"メディアエクスプローラー:2");
    EXPECT_EQ(second->sectionName, "Window.explorer:2");
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(second->getTitle(), L"メディアエクスプローラー:2");
    EXPECT_EQ(second->getTabTitle(), L"メディアエクスプローラー:2");
    try {
        first->recreateClient(true);
        ADD_FAILURE() << "a rebuild was not refused";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("not support floating window"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Component::ExplorerComponent::recreateClient"), std::string::npos);
    }
}

// The titles and the path box show the folder, its last component in the tab, or the bookmark
// name while a bookmarked folder is open; every explorer sees the new bookmark.
TEST_F(ExplorerComponentTest, TitlesAndPathBoxFollowTheFolderAndItsBookmark)
{
    ASSERT_TRUE(first->explorer->isInitialized());
    EXPECT_EQ(first->getFolderPath(), wide(root));
    const std::wstring clips = wide(root / "clips.2024");
    first->pathBox->setText(clips);
    ASSERT_TRUE(first->pathBox->keyHook(13));
    EXPECT_EQ(first->getFolderPath(), clips);
    EXPECT_EQ(first->getTitle(), clips);
    EXPECT_EQ(first->getTabTitle(), L"clips.2024");
    EXPECT_EQ(first->pathBox->getText(), clips);

    answerName();
    first->addBookmark(first->getFolderPath());
    EXPECT_EQ(dialogTitle, L"ブックマークの追加");
    EXPECT_EQ(proposed, L"clips");
    EXPECT_EQ(bookmarkNames(), std::vector<std::wstring>{L"clips"});
    EXPECT_EQ(Component::ExplorerComponent::getBookmarks()[0].path, clips);
    EXPECT_EQ(first->getTitle(), L"clips");
    EXPECT_EQ(first->getTabTitle(), L"clips");
    EXPECT_EQ(first->pathBox->getText(), L"clips");
    EXPECT_EQ(Component::ExplorerComponent::findBookmarkName(clips), std::optional<std::wstring>(L"clips"));
    // A path differing in case is another folder.
    EXPECT_FALSE(Component::ExplorerComponent::findBookmarkName(wide(root / "Clips.2024")));

    // The parent button leaves the bookmarked folder; back returns to it.
    click(*first->parentButton);
    EXPECT_EQ(first->getFolderPath(), wide(root));
    EXPECT_EQ(first->pathBox->getText(), wide(root));
    EXPECT_EQ(first->getTabTitle(), L"media");
    click(*first->backButton);
    EXPECT_EQ(first->pathBox->getText(), L"clips");
    click(*first->forwardButton);
    EXPECT_EQ(first->getFolderPath(), wide(root));
    // A folder that is not there shows the desktop.
    first->pathBox->setText(wide(root / "missing"));
    first->pathBox->keyHook(13);
    EXPECT_EQ(first->getFolderPath(), Platform::Shell::desktopFolder());
}

// A name already used takes the bookmark over; two names for one folder stay until
// "ブックマークから削除" removes both; a cancelled dialog adds nothing; a folder that is not
// there is refused with a message and no dialog.
TEST_F(ExplorerComponentTest, AddingAndRemovingBookmarks)
{
    const std::wstring clips = wide(root / "clips.2024");
    const std::wstring other = wide(root / "other");
    answerName(L"x");
    first->addBookmark(clips);
    answerName(L"y");
    first->addBookmark(clips);
    answerName(L"x");
    first->addBookmark(other);
    EXPECT_EQ(bookmarkNames(), (std::vector<std::wstring>{L"y", L"x"}));
    EXPECT_EQ(Component::ExplorerComponent::getBookmarks()[1].path, other);
    answerName(L"z", 2);
    first->addBookmark(clips);
    EXPECT_EQ(bookmarkNames(), (std::vector<std::wstring>{L"y", L"x"}));
    answerName(L"x2");
    first->addBookmark(other);
    first->removeBookmarks(other);
    EXPECT_EQ(bookmarkNames(), std::vector<std::wstring>{L"y"});

    proposed.clear();
    first->addBookmark(wide(root / "missing"));
    EXPECT_EQ(proposed, L"");
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"このフォルダはブックマークに追加できません"});
    EXPECT_EQ(bookmarkNames(), std::vector<std::wstring>{L"y"});
}

// "ブックマークに追加" while the folder has no bookmark, "ブックマークから削除" while it has one;
// the data folders follow; choosing "ログファイルフォルダ" shows the log folder.
TEST_F(ExplorerComponentTest, ThePanelMenuOffersWhatTheFolderAllows)
{
    {
        Window::PopupMenu menu;
        EXPECT_EQ(menuLines(menu), (std::vector<std::wstring>{L"ブックマークに追加", L"~ブックマークから削除", L"-",
                                                              L"アプリケーションデータ", L"-"}));
    }
    answerName();
    first->addBookmark(first->getFolderPath());
    Window::PopupMenu menu;
    EXPECT_EQ(menuLines(menu), (std::vector<std::wstring>{L"~ブックマークに追加", L"ブックマークから削除", L"-",
                                                          L"アプリケーションデータ", L"-"}));
    const Platform::Ui::MenuHandle data = Platform::Ui::subMenuAt(menu.menu, 3);
    ASSERT_EQ(Platform::Ui::itemCount(data), 11);
    EXPECT_EQ(Platform::Ui::positionText(data, 9), L"ログファイルフォルダ");
    menu.commands.at(Platform::Ui::positionCommand(data, 9))();
    EXPECT_EQ(first->getFolderPath(), System::FileName::expandedPath(L"%Log%"));
}

// Without bookmarks the button shows a tip; with them, the list in natural order with the
// open folder's entry current, and choosing an entry browses there.
TEST_F(ExplorerComponentTest, TheBookmarkListIsSortedAndBrowses)
{
    click(*first->bookmarkButton);
    EXPECT_TRUE(Window::ToolTips::isShown());
    EXPECT_EQ(Window::ToolTips::getText(), L"ブックマークを追加すると表示されます");
    EXPECT_EQ(Window::ToolTips::getDuration(), 3000);
    EXPECT_FALSE(Window::ListBox::isShown());

    Component::ExplorerComponent::getBookmarks() = {
        {L"item10", wide(root / "other")}, {L"Item9", wide(root)}, {L"b", wide(root / "clips.2024")}};
    click(*first->bookmarkButton);
    ASSERT_TRUE(Window::ListBox::isShown());
    EXPECT_EQ(Window::ListBox::getOwner(), first.get());
    Platform::Ui::ListPopup& list = *Window::ListBox::getWindow();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.text(0), L"b");
    EXPECT_EQ(list.text(1), L"Item9");
    EXPECT_EQ(list.text(2), L"item10");
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(bookmarkNames(), (std::vector<std::wstring>{L"b", L"Item9", L"item10"}));
    Window::ListBox::moveSelection(1);
    EXPECT_EQ(first->getFolderPath(), wide(root / "other"));
    EXPECT_EQ(first->pathBox->getText(), L"item10");
}

// The first explorer writes the list when it goes, the second never.
TEST_F(ExplorerComponentTest, TheFirstExplorerSavesTheListAtTheEnd)
{
    Component::ExplorerComponent::getBookmarks() = {{L"one", L"/one"}};
    second.reset();
    EXPECT_FALSE(fs::exists(ExplorerInstalled::file()));
    first.reset();
    EXPECT_EQ(explorerFileBytes(ExplorerInstalled::file()), "[bookmark.0]\r\nname=one\r\npath=/one\r\n");
}

}  // namespace
