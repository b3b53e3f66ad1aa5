/*
 * Saves and loads panel arrangements through the window service, then compares panel placements,
 * file bytes and error texts with what is expected. The fixture adds the editor panels, lays them
 * out at 1280 by 720 and collects errors through a hook. Loading only posts the rebuilding of
 * panels, so the tests call runPosted before they look at the result. A saved file is also read by
 * a Python script, which gets the program's own reading as JSON to compare.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "ChildProcess.h"
#include "DockFixture.h"
#include "QtApplication.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/ScopedHooks.h"
#include "window/LayoutFile.h"
#include "window/LayoutHooks.h"
#include "window/WindowFloating.h"

namespace {

using DockTest::Panel;
using DockTest::PanelInfo;

// Each character is cut to one byte, so only ASCII text comes through unchanged. That is enough
// for the paths here; Japanese panel names turn into unreadable bytes, which matters little in a
// trace message.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text) {
        out += static_cast<char>(c);
    }
    return out;
}

// Only quotes and backslashes are escaped, so a"b becomes "a\"b"; other bytes pass through as they
// are, and the text must hold no control characters.
std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// What the program's reader reads, in file order, for tests/tools/ini_check.py.
std::string dumpReader(const std::wstring& path)
{
    // The result nests names and pairs: a section A with the line left=0 gives
    // [["A",[["left","0"]]]].
    System::IniFile file;
    file.loadFile(path);
    std::map<std::int32_t, std::string> sections;
    for (const auto& [name, keys] : file.getSections()) {
        std::map<std::int32_t, std::string> ordered;
        for (const auto& [key, value] : keys) {
            // Keying by line number puts the entries back in file order, whatever order the
            // reader's container has.
            ordered[value.line] = "[" + jsonText(key) + "," + jsonText(value.text) + "]";
        }
        std::string json = "[" + jsonText(name) + ",[";
        for (auto it = ordered.begin(); it != ordered.end(); ++it) {
            json += (it == ordered.begin() ? "" : ",") + it->second;
        }
        // A section is placed by the line of its first key; one without keys has no such line and
        // takes 0.
        sections[ordered.empty() ? 0 : ordered.begin()->first] = json + "]]";
    }
    std::string json = "[";
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        json += (it == sections.begin() ? "" : ",") + it->second;
    }
    return json + "]";
}

class LayoutFileTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        hooks->showError = [this](const std::wstring& text) { errors.push_back(text); };
        for (const PanelInfo& info : DockTest::editorPanels()) {
            services.add(info);
        }
        services.layoutAt(1280, 720);
    }

    Window::WindowService& windows() { return services.windows(); }

    // Binary mode keeps the \r\n line ends for the comparison. A file that cannot be opened gives
    // an empty string.
    std::string fileBytes(const std::wstring& name)
    {
        const std::string path = narrow(Window::LayoutFile::pathOf(name));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Members are destroyed in reverse order, so the services go first, while the error list and
    // the hook that fills it still exist.
    System::ScopedHooks<Window::LayoutHooks> hooks{Window::layoutHooks()};
    std::vector<std::wstring> errors;
    DockTest::Services services;
};

struct Placement {
    float left, top, right, bottom;
    std::int32_t area, hide, group;
};

// The values are copied, so a snapshot stays valid after its panels have been destroyed and
// rebuilt.
std::map<std::wstring, Placement> snapshot(DockTest::Services& services)
{
    std::map<std::wstring, Placement> all;
    for (auto& [name, panel] : services.panels) {
        all[name] = {panel->left, panel->top, panel->right, panel->bottom, panel->area, panel->hide, panel->group};
    }
    return all;
}

// A saved arrangement comes back after others were made; the file is ini text
// that another reader reads the same, and "a.b.layout" lists as "a.b".
TEST_F(LayoutFileTest, SavedLayoutLoadsBackAsItWas)
{
    windows().toggleClientVisible(&services.panel(L"時間制御編集"));
    windows().setGroup(&services.panel(L"オブジェクトリスト"), true);
    windows().setGroup(&services.panel(L"オブジェクト設定"), true);
    // The explorer's bottom and the scene list's top get the same value, so the two panels still
    // meet at one border.
    services.panel(L"メディアエクスプローラー:1").bottom = 0.55f;
    services.panel(L"シーンリスト").top = 0.55f;
    services.layoutAt(1280, 720);
    const auto saved = snapshot(services);
    ASSERT_TRUE(windows().saveLayout(L"a.b"));
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(windows().getLayoutNames(), std::vector<std::wstring>{L"a.b"});

    const std::wstring path = Window::LayoutFile::pathOf(L"a.b");
    const std::string bytes = fileBytes(L"a.b");
    // Pins the exact format: six decimals for the edges, a fixed key order and \r\n after each
    // line. The bottom of 0.55 set above appears as 0.550000.
    EXPECT_NE(bytes.find("[Window.explorer:1]\r\nleft=0.000000\r\ntop=0.000000\r\nright=0.200000\r\nbottom=0.550000\r\n"
                         "area=0\r\nhide=0\r\ngroup=0\r\nfloating=0\r\nx=0\r\ny=0\r\nw=0\r\nh=0\r\nzoom=0\r\n"),
              std::string::npos)
        << bytes;
    const std::string dump = narrow(path) + ".json";
    // The temporary stream is closed at the end of this statement, so the dump is complete on disk
    // before the script reads it.
    std::ofstream(dump, std::ios::binary) << dumpReader(path);
    // QV_SOURCE_DIR must be set in the environment. The script gets the layout and the dump, and
    // exit status 0 means that both readings agree.
    const std::string command = "/usr/bin/python3 " + std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/tools/ini_check.py '" +
                                narrow(path) + "' '" + dump + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);

    // Something else, then the layout again.
    windows().setGroup(&services.panel(L"オブジェクト設定"), false);
    // A second toggle undoes the first, so the panel's visibility now differs from the saved one
    // and the load has something to restore.
    windows().toggleClientVisible(&services.panel(L"時間制御編集"));
    services.panel(L"プレビュー編集").runWindowCommand(Window::WindowClient::CommandArea + 4);
    services.layoutAt(1280, 720);
    ASSERT_TRUE(windows().loadLayout(L"a.b"));
    DockTest::Services::runPosted();
    services.layoutAt(1280, 720);
    const auto loaded = snapshot(services);
    for (const auto& [name, want] : saved) {
        SCOPED_TRACE(narrow(name));
        const Placement& got = loaded.at(name);
        // Six decimals round an edge by at most 0.0000005, which stays within this tolerance; an
        // exact comparison could fail.
        EXPECT_NEAR(got.left, want.left, 1e-6f);
        EXPECT_NEAR(got.top, want.top, 1e-6f);
        EXPECT_NEAR(got.right, want.right, 1e-6f);
        EXPECT_NEAR(got.bottom, want.bottom, 1e-6f);
        EXPECT_EQ(got.area, want.area);
        EXPECT_EQ(got.hide, want.hide);
        EXPECT_EQ(got.group, want.group);
    }
}

// A layout without a panel's section puts it at its default place; a panel
// floating in the layout is rebuilt in its own window at the saved place.
TEST_F(LayoutFileTest, LoadRebuildsFloatingPanelsAndDefaultsMissingOnes)
{
    {
        System::IniFile::Save save(Window::LayoutFile::pathOf(L"float"));
        save.writeSection("Window.scene.list");
        for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
                 {"left", "0.0"}, {"top", "0.7"}, {"right", "0.2"}, {"bottom", "1.0"}, {"area", "0"}, {"hide", "0"},
                 {"group", "0"}, {"floating", "1"}, {"x", "300"}, {"y", "200"}, {"w", "400"}, {"h", "250"}}) {
            save.writeValue(key, std::string(value));
        }
        // The explorer has no window of its own: it stays docked.
        save.writeSection("Window.explorer:1");
        // This section holds no other key, so it also covers a panel whose placement is only
        // partly given.
        save.writeValue("floating", std::string("1"));
        save.finish();
    }
    // The file has no section for this panel, so the load must bring hide back to its default of
    // 0.
    services.panel(L"プレビュー編集").hide = 1;
    windows().listLayouts();
    ASSERT_TRUE(windows().loadLayout(L"float"));
    // Nothing is rebuilt inside the call.
    EXPECT_EQ(Panel::destroyed, 0);
    DockTest::Services::runPosted();
    // Only the scene list is rebuilt; the explorer is not, although its section asks for floating.
    EXPECT_EQ(Panel::destroyed, 1);
    // Looked up after the posted work has run, since the earlier panel object is gone by then.
    Panel& list = services.panel(L"シーンリスト");
    ASSERT_TRUE(list.isFloating());
    const Platform::Ui::Window::Geometry placed = list.getFloatingWindow()->getWindow().geometry();
    EXPECT_EQ(placed.x, 300);
    EXPECT_EQ(placed.y, 200);
    EXPECT_EQ(placed.width, 400);
    EXPECT_EQ(placed.height, 250);
    EXPECT_EQ(services.panel(L"プレビュー編集").hide, 0);
    EXPECT_FALSE(services.panel(L"メディアエクスプローラー:1").isFloating());
    EXPECT_EQ(services.panel(L"メディアエクスプローラー:1").floating, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(LayoutFileTest, UnreadableLayoutIsReportedAndChangesNothing)
{
    const auto before = snapshot(services);
    EXPECT_FALSE(windows().loadLayout(L"missing"));
    // Runs anything the failed load might have posted, so a late change would show in the second
    // snapshot.
    DockTest::Services::runPosted();
    EXPECT_EQ(errors, std::vector<std::wstring>{L"レイアウトの読み込みに失敗しました"});
    const auto after = snapshot(services);
    for (const auto& [name, want] : before) {
        EXPECT_EQ(after.at(name).hide, want.hide);
        EXPECT_EQ(after.at(name).left, want.left);
    }
}

// A write that the file-size limit stops leaves the old layout's bytes, and says so.
TEST_F(LayoutFileTest, FailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(windows().saveLayout(L"kept"));
    const std::string old = fileBytes(L"kept");
    // The old file must be well over the 200 byte limit set below, so that saving a similar layout
    // is sure to hit it.
    ASSERT_GT(old.size(), 400u);
    // Changes the arrangement, so an overwritten file would differ from the old bytes.
    windows().toggleClientVisible(&services.panel(L"ログ表示"));
    // The limit and the ignored signal apply to the whole process, so they are set in a child and
    // do not affect later tests.
    const int status = TestSupport::runChild([this] {
        // By default SIGXFSZ ends the process; when ignored, the write past the limit fails with
        // an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = windows().saveLayout(L"kept");
        const bool told = errors == std::vector<std::wstring>{L"レイアウトの保存に失敗しました"};
        // Status 0 needs both a refused save and exactly this one message.
        return !saved && told ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileBytes(L"kept"), old);
}

}  // namespace
