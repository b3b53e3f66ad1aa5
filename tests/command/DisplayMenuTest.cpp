/*
 * Tests the display menu: its items and default keys, the panel toggles, the layout list, the zoom
 * steps and the choice of preview for playback. The menu tests create a DisplayMenu, let it fill
 * the bar, find an item by position or shortcut name and run its command through the window
 * manager. Lambdas in the command and layout hooks hold the state that the commands read and
 * record what they pass on, so no real preview or timeline is needed. Parsing, stepping and
 * choosing are static functions, tested directly with tables. When state changes after the menu is
 * built, the menus must be refreshed or rebuilt before captions and checks are read.
 */
#include "command/DisplayMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "command/EditCommand.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "platform/os/PosixFile.h"
#include "project/EditService.h"
#include "project/FrameZoom.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "window/LayoutFile.h"
#include "window/LayoutHooks.h"
#include "window/WindowClient.h"
#include "window/WindowMenuManager.h"

namespace {

using Menu::DisplayMenu;
using PlayAction = DisplayMenu::PlayAction;

// A panel of the bar's list, with a title the test may change.
class Panel final : public Window::WindowClientRenderTarget {
public:
    // Constructing a panel is enough for the menu to list it, so a test creates its panels before
    // it calls createMenu.
    Panel(const wchar_t* name, const char* section)
        : Window::WindowClientRenderTarget(name, section, {0.0f, 0.0f, 1.0f, 1.0f, 0, true}, 0)
    {
    }
    // Without a title of its own the panel answers with the base class's, so captions stay the
    // ordinary ones until a test sets title.
    std::wstring getTitle() const override { return title.empty() ? WindowClient::getTitle() : title; }
    void procPaint() override {}
    void recreateClient(bool) override {}
    std::wstring title;
};

class DisplayMenuTest : public MenuFixture {
protected:
    // Positions count separators as well. The top menu is looked up at each call, so the handle is
    // also right after a test has rebuilt the bar.
    Platform::Ui::MenuHandle subMenu(int position) { return Platform::Ui::subMenuAt(top(2).menu, position); }
    // Null when no entry has exactly this name. The pointer leads into the list of entries, so
    // look it up again after the menus have been rebuilt.
    const Window::Shortcut* shortcut(const std::wstring& name)
    {
        for (const auto& entry : shortcuts().getEntries()) {
            if (entry.name == name) {
                return &entry;
            }
        }
        return nullptr;
    }
    // Null removes the key, whereas "" leaves it present with an empty text; the sub-menu test
    // covers both.
    void setPreviewZoomList(const char* text)
    {
        auto& config = System::Singleton<Setting::SettingService>::getInstance()->system.getSectionMap("Config");
        if (text == nullptr) {
            config.erase("PreviewZoom");
        } else {
            System::Singleton<Setting::SettingService>::getInstance()->system.getValue("Config", "PreviewZoom").text =
                text;
        }
    }

    System::ScopedHooks<Edit::EditCommandHooks> commandHooks{Edit::editCommandHooks()};
    System::ScopedHooks<Window::LayoutHooks> layoutHooks{Window::layoutHooks()};
};

// Layouts, the panels by registration order with the explorers in their own sub-menu, the
// zooms, the eight switches and playback; every item a shortcut command with its default key.
TEST_F(DisplayMenuTest, ItemsInOrderWithTheirKeys)
{
    // The explorers are created between and after the other panels, yet both belong in one
    // sub-menu behind the last ordinary panel, at position 4.
    Panel preview(L"プレビュー編集", "Window.preview");
    Panel explorer1(L"メディアエクスプローラー:1", "Window.explorer:1");
    Panel timeline(L"レイヤー編集", "Window.edit");
    Panel explorer2(L"メディアエクスプローラー:2", "Window.explorer:2");
    DisplayMenu menu;
    menu.createMenu();
    EXPECT_EQ(menuCaptions(top(2).menu),
              (std::vector<std::wstring>{L"レイアウト", L"-", L"プレビュー編集", L"レイヤー編集",
                                         L"メディアエクスプローラー", L"-", L"プレビュー編集の拡大表示",
                                         L"レイヤー編集の拡大表示", L"-", L"グリッド(BPM)の表示",
                                         L"グリッド(XY軸)の表示", L"グリッド(カメラ制御)の表示", L"音声波形の表示",
                                         L"編集視点(カメラ制御)表示", L"回転アンカーの表示",
                                         L"クリッピングオブジェクトの視覚化", L"音量レベルメーターの表示", L"-",
                                         L"プレビュー再生"}));
    EXPECT_EQ(menuCaptions(subMenu(4)),
              (std::vector<std::wstring>{L"メディアエクスプローラー:1", L"メディアエクスプローラー:2"}));
    EXPECT_EQ(menuCaptions(subMenu(7)),
              (std::vector<std::wstring>{L"ズームイン(レイヤー)", L"ズームアウト(レイヤー)", L"-",
                                         L"レイヤーの縦幅を大きく", L"レイヤーの縦幅を小さく"}));
    EXPECT_EQ(menuCaptions(subMenu(18)),
              (std::vector<std::wstring>{L"プレビュー再生・停止", L"プレビュー再生・一時停止",
                                         L"再生バッファの最大まで取得して再生", L"-", L"シーン再生・停止",
                                         L"シーン再生・一時停止", L"再生バッファの最大まで取得してシーン再生"}));
    // A shortcut's name is the menu's caption, a colon and the item's caption. Only the layout
    // entries add their sub-menu's name, before a backslash; the explorer, zoom and playback items
    // follow the colon directly.
    const std::vector<std::pair<std::wstring, std::int32_t>> keys = {
        {L"表示:レイアウト\\レイアウトを作成", 0},
        {L"表示:プレビュー編集", 0},
        {L"表示:メディアエクスプローラー:2", 0},
        {L"表示:ズームイン(レイヤー)", 0x00DE},
        {L"表示:ズームアウト(レイヤー)", 0x00DC},
        {L"表示:レイヤーの縦幅を大きく", 0x40DE},
        {L"表示:レイヤーの縦幅を小さく", 0x40DC},
        {L"表示:ズームイン", 0x006B},
        {L"表示:ズームアウト", 0x006D},
        {L"表示:音量レベルメーターの表示", 0},
        {L"表示:プレビュー再生・停止", 0x0020},
        {L"表示:プレビュー再生・一時停止", 0x4020},
        {L"表示:再生バッファの最大まで取得して再生", 0x6020},
        {L"表示:シーン再生・停止", 0},
        {L"表示:再生バッファの最大まで取得してシーン再生", 0},
    };
    for (const auto& [name, code] : keys) {
        const Window::Shortcut* found = shortcut(name);
        ASSERT_NE(found, nullptr) << System::wideToUtf8(name);
        EXPECT_EQ(found->defaultCode, code) << System::wideToUtf8(name);
        // A listed shortcut is of use only if its id also has a command behind it, so both are
        // checked.
        EXPECT_TRUE(windows().hasCommand(found->commandId)) << System::wideToUtf8(name);
    }
}

// Checks follow visibility; an item toggles its panel, also one rebuilt under the same name;
// an explorer's caption follows its title at each opening.
TEST_F(DisplayMenuTest, PanelItemsToggleAndFollowTheirPanels)
{
    // Held by pointer because the test destroys this panel halfway and builds it again.
    auto timeline = std::make_unique<Panel>(L"レイヤー編集", "Window.edit");
    Panel explorer(L"メディアエクスプローラー:1", "Window.explorer:1");
    DisplayMenu menu;
    menu.createMenu();
    const std::int32_t timelineId = Platform::Ui::positionCommand(top(2).menu, 2);
    // With one ordinary panel the explorer sub-menu stands at position 3, behind the layouts, a
    // separator and that panel.
    const std::int32_t explorerId = Platform::Ui::positionCommand(subMenu(3), 0);
    timeline->setVisible(true);
    explorer.setVisible(false);
    windows().refreshMenus();
    EXPECT_TRUE(Platform::Ui::isItemChecked(top(2).menu, timelineId));
    // The explorer's item sits in the sub-menu, but its id is looked up from the top menu.
    EXPECT_FALSE(Platform::Ui::isItemChecked(top(2).menu, explorerId));
    EXPECT_TRUE(windows().runCommand(timelineId));
    EXPECT_TRUE(timeline->isHidden());
    windows().refreshMenus();
    EXPECT_FALSE(Platform::Ui::isItemChecked(top(2).menu, timelineId));

    // Without this reset the new panel would be constructed while the old one still existed, and
    // two panels would share the name for a moment.
    timeline.reset();
    timeline = std::make_unique<Panel>(L"レイヤー編集", "Window.edit");
    timeline->setVisible(false);
    // The id was taken while the first panel existed. It must now show the second one, so the
    // command has to find its panel by something that outlives the object. The panel was hidden
    // just before, so the toggle has a visible result.
    EXPECT_TRUE(windows().runCommand(timelineId));
    EXPECT_FALSE(timeline->isHidden());

    explorer.title = L"素材 - /tmp/clips";
    // A refresh is enough for the new title; the menu is not created again.
    windows().refreshMenus();
    EXPECT_EQ(menuCaptions(subMenu(3)), std::vector<std::wstring>{L"素材 - /tmp/clips"});
}

// Without layouts the sub-menu holds the create entry alone; with them the names, a separator
// and the create entry, which asks for a name and saves, after which the bar lists it.
TEST_F(DisplayMenuTest, LayoutListAndCreate)
{
    {
        DisplayMenu menu;
        menu.createMenu();
        EXPECT_EQ(menuCaptions(subMenu(0)), std::vector<std::wstring>{L"レイアウトを作成"});
        // Empties the bar while the first menu still exists, so that the second one below starts
        // from nothing.
        windows().resetMenus();
    }
    // Written as b, then a, while the menu is expected to list a before b.
    for (const wchar_t* name : {L"b", L"a"}) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before listLayouts looks for it.
        std::ofstream(Platform::Os::toFileSystemPath(Window::LayoutFile::pathOf(name)), std::ios::binary)
            << "[Window.edit]\r\nhide=0\r\n";
    }
    windows().listLayouts();
    DisplayMenu menu;
    // rebuildMenus calls this builder. It refers to the local menu, so it must be taken out again
    // before the test ends.
    windows().menuBuilder = [&menu] { menu.createMenu(); };
    menu.createMenu();
    EXPECT_EQ(menuCaptions(subMenu(0)), (std::vector<std::wstring>{L"a", L"b", L"-", L"レイアウトを作成"}));
    ASSERT_NE(shortcut(L"表示:レイアウト\\a"), nullptr);

    // Receives the names already in use, writes the answer into name and returns true for a
    // confirmed dialog.
    Window::layoutHooks().askLayoutName = [](std::wstring& name, const std::vector<std::wstring>& names) {
        EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b"}));
        name = L"mine";
        return true;
    };
    // Closes the circle: the create command asks for the name and saves the file, this hook
    // rebuilds the menus, and the builder above creates the items again, now with "mine" among
    // them.
    Window::layoutHooks().layoutsChanged = [this] { windows().rebuildMenus(); };
    const Window::Shortcut* create = shortcut(L"表示:レイアウト\\レイアウトを作成");
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(windows().runCommand(create->commandId));
    EXPECT_TRUE(std::filesystem::exists(Platform::Os::toFileSystemPath(Window::LayoutFile::pathOf(L"mine"))));
    EXPECT_EQ(menuCaptions(subMenu(0)), (std::vector<std::wstring>{L"a", L"b", L"mine", L"-", L"レイアウトを作成"}));
    // Drops the reference to menu before that object goes out of scope.
    windows().menuBuilder = nullptr;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DisplayMenuTest, PreviewZoomListParsing)
{
    // Empty, unreadable and negative entries are skipped without ending the list. 0 is kept, since
    // it becomes the WindowSize entry of the menu. 2147483648 is one more than std::int32_t can
    // hold.
    const struct {
        const char* text;
        std::vector<std::int32_t> zooms;
    } cases[] = {
        {"0,50,x,100", {0, 50, 100}},
        {"", {}},
        {",25,-5,,800", {25, 800}},
        // A readable number prefix counts; beyond 32 bits does not.
        {" 75 ,7x,2147483648", {75, 7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayMenu::parsePreviewZoomList(c.text), c.zooms) << c.text;
    }
}

// The sub-menu follows "PreviewZoom": an entry per value, the separator, the two steps; an
// entry stores its value as the preview's zoom.
TEST_F(DisplayMenuTest, PreviewZoomSubMenu)
{
    std::vector<std::int32_t> stored;
    Edit::editCommandHooks().setPreviewZoom = [&stored](std::int32_t zoom) { stored.push_back(zoom); };
    const struct {
        const char* text;
        std::vector<std::wstring> captions;
    } cases[] = {
        {"0,50,x,100", {L"WindowSize", L"50%", L"100%", L"-", L"ズームイン", L"ズームアウト"}},
        {nullptr, {L"-", L"ズームイン", L"ズームアウト"}},
        {"", {L"-", L"ズームイン", L"ズームアウト"}},
    };
    for (const auto& c : cases) {
        // The list is read when the menu is created, so it must be set before createMenu.
        setPreviewZoomList(c.text);
        windows().resetMenus();
        DisplayMenu menu;
        menu.createMenu();
        // With no panel registered, the items behind the panels stand two places earlier than in
        // the first test: this sub-menu at 4 instead of 6. A null pointer must not be streamed as
        // text, so the missing key is named in words.
        EXPECT_EQ(menuCaptions(subMenu(4)), c.captions) << (c.text != nullptr ? c.text : "missing");
    }
    setPreviewZoomList("0,50");
    windows().resetMenus();
    DisplayMenu menu;
    menu.createMenu();
    // Taken in the order 1, 0, so that the stored 50, 0 shows each entry passing its own value.
    // The 0 goes on as it is and is not turned into a computed zoom.
    EXPECT_TRUE(windows().runCommand(Platform::Ui::positionCommand(subMenu(4), 1)));
    EXPECT_TRUE(windows().runCommand(Platform::Ui::positionCommand(subMenu(4), 0)));
    EXPECT_EQ(stored, (std::vector<std::int32_t>{50, 0}));
}

// ×1.1 and ×0.9 in single precision, halves away from zero, within 10 … 4000; at fit the
// fitted zoom is where the step starts.
TEST_F(DisplayMenuTest, PreviewZoomSteps)
{
    // The limits apply after the step: 3700 × 1.1 is 4070 and becomes 4000. A start outside the
    // range is brought in as well: 5 steps in to 5.5 and becomes 10, and 9000 steps out to 8100
    // and becomes 4000.
    const struct {
        std::int32_t zoom;
        bool in;
        std::int32_t result;
    } cases[] = {
        {3700, true, 4000}, {11, false, 10}, {100, true, 110}, {100, false, 90}, {10, true, 11},
        // 65 × 0.9 is 58.5 and 45 × 0.9 is 40.5 in floats: rounding halves to even would give 58 and 40.
        {65, false, 59},    {45, false, 41}, {5, true, 10},    {4000, true, 4000}, {9000, false, 4000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayMenu::stepPreviewZoom(c.zoom, c.in), c.result) << c.zoom << (c.in ? " in" : " out");
    }
    // 0 means fit, so the first step starts from the fitted 333: × 1.1 is 366.3, stored as 366.
    // The step out then starts from the stored 366 and not from the fit: × 0.9 is 329.4, stored as
    // 329.
    std::int32_t zoom = 0;
    auto& hooks = Edit::editCommandHooks();
    hooks.getPreviewZoom = [&zoom] { return zoom; };
    hooks.getPreviewFitZoom = [] { return 333; };
    hooks.setPreviewZoom = [&zoom](std::int32_t value) { zoom = value; };
    DisplayMenu menu;
    menu.createMenu();
    const Window::Shortcut* in = shortcut(L"表示:ズームイン");
    const Window::Shortcut* out = shortcut(L"表示:ズームアウト");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(windows().runCommand(in->commandId));
    EXPECT_EQ(zoom, 366);
    EXPECT_TRUE(windows().runCommand(out->commandId));
    EXPECT_EQ(zoom, 329);
}

// The play keys by (priority, scene preview shown, edit preview shown, playing), and the scene
// items by (scene preview shown, playing).
TEST_F(DisplayMenuTest, PlaybackChoice)
{
    // With priority, a shown scene preview wins and the edit preview is the fallback. Without it
    // only the edit preview counts, so a scene preview shown alone gives Nothing. Playing turns
    // the choice into Stop only when a preview that counts is shown.
    const struct {
        bool priority, scene, edit, playing;
        PlayAction action;
    } cases[] = {
        {true, true, true, false, PlayAction::PlayScene},   {true, true, true, true, PlayAction::Stop},
        {true, true, false, false, PlayAction::PlayScene},  {true, false, true, false, PlayAction::PlayEdit},
        {true, false, true, true, PlayAction::Stop},        {true, false, false, false, PlayAction::Nothing},
        {true, false, false, true, PlayAction::Nothing},    {false, true, true, false, PlayAction::PlayEdit},
        {false, true, true, true, PlayAction::Stop},        {false, true, false, false, PlayAction::Nothing},
        {false, false, true, false, PlayAction::PlayEdit},  {false, false, false, true, PlayAction::Nothing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayMenu::choosePlayback(c.priority, c.scene, c.edit, c.playing), c.action)
            << c.priority << c.scene << c.edit << c.playing;
    }
    EXPECT_EQ(DisplayMenu::chooseScenePlayback(true, false), PlayAction::PlayScene);
    EXPECT_EQ(DisplayMenu::chooseScenePlayback(true, true), PlayAction::Stop);
    // A hidden scene preview gives Nothing even during playback, so these items do not stop it
    // then.
    EXPECT_EQ(DisplayMenu::chooseScenePlayback(false, false), PlayAction::Nothing);
    EXPECT_EQ(DisplayMenu::chooseScenePlayback(false, true), PlayAction::Nothing);
    // Without the player the toggles do nothing, and nothing raises.
    EXPECT_TRUE(runLoopWith({[] { DisplayMenu::togglePlayback(true, false); },
                             [] { DisplayMenu::toggleScenePlayback(true, false); }}));
    EXPECT_TRUE(boxes.empty());
}

// The tempo grid and waveform items pass the negation of the timeline's state, log, and open
// no transaction (there is no edit service here, which a transaction would need).
TEST_F(DisplayMenuTest, TimelineSwitchesPassTheNegation)
{
    // The two start out opposite, so a command that passed a constant instead of the negation
    // would fail for one of them.
    bool tempo = false;
    bool waveform = true;
    auto& hooks = Edit::editCommandHooks();
    hooks.isTimelineTempoGrid = [&tempo] { return tempo; };
    hooks.isTimelineWaveform = [&waveform] { return waveform; };
    // Writes the variable that the getter above reads, so the next refresh sees the new state, as
    // it would with a real timeline.
    hooks.setTimelineTempoGrid = [&tempo](bool enable) { tempo = enable; };
    hooks.setTimelineWaveform = [&waveform](bool enable) { waveform = enable; };
    DisplayMenu menu;
    menu.createMenu();
    // No panel is registered here either, so the tempo grid stands at 7 and the waveform at 10,
    // instead of 9 and 12 in the first test.
    const std::int32_t tempoId = Platform::Ui::positionCommand(top(2).menu, 7);
    const std::int32_t waveformId = Platform::Ui::positionCommand(top(2).menu, 10);
    windows().refreshMenus();
    EXPECT_FALSE(Platform::Ui::isItemChecked(top(2).menu, tempoId));
    EXPECT_TRUE(Platform::Ui::isItemChecked(top(2).menu, waveformId));
    EXPECT_TRUE(windows().runCommand(tempoId));
    EXPECT_TRUE(windows().runCommand(waveformId));
    EXPECT_TRUE(tempo);
    EXPECT_FALSE(waveform);
    windows().refreshMenus();
    EXPECT_TRUE(Platform::Ui::isItemChecked(top(2).menu, tempoId));
    EXPECT_FALSE(Platform::Ui::isItemChecked(top(2).menu, waveformId));
    EXPECT_EQ(countLog(System::Log::INFO, "set tempo grid enable=1"), 1);
    EXPECT_EQ(countLog(System::Log::INFO, "set waveform enable=0"), 1);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace

namespace {

// One step of the zoom table from the scene's zoom, kept at the table's ends.
TEST_F(DisplayMenuTest, TimelineZoomStepsClampAtTheTableEnds)
{
    // zoomTimeline starts from the current scene's zoom, so this test needs an edit service. As
    // locals the two are destroyed in reverse order, the undo service last.
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    std::vector<std::int32_t> applied;
    Edit::editCommandHooks().setTimelineZoom = [&applied](std::int32_t zoom) { applied.push_back(zoom); };
    Edit::FrameZoom& zoom = edit.getInstance()->getCurrentScene()->view.zoom;
    // At either end of the table the hook is still called, with the same value. 12000 lies between
    // the neighbouring entries 10000 and 15000, and one step up goes to 15000 without skipping an
    // entry.
    const struct {
        std::int32_t from;
        std::int32_t steps;
        std::int32_t to;
    } cases[] = {{20, -1, 20}, {100000, 1, 100000}, {10000, 1, 15000}, {10000, -1, 7500}, {12000, 1, 15000}};
    for (const auto& c : cases) {
        // zoom refers to the scene's own value, which is where the step starts. The hook only
        // records the result, so each case sets its start afresh.
        zoom.setValue(c.from);
        applied.clear();
        DisplayMenu::zoomTimeline(c.steps);
        // Comparing the whole list, cleared for each case, also shows that the hook was called
        // exactly once.
        EXPECT_EQ(applied, std::vector<std::int32_t>{c.to}) << c.from << " by " << c.steps;
    }
}

}  // namespace
