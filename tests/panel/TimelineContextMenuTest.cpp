/*
 * Checks the timeline's right-click menu at two levels. The builder tests turn a Menu::State into
 * entries, flatten those into text lines and compare order, presence and grey marks without
 * opening a window. The fixture tests send real mouse events to the panel, let a timer read and
 * operate the open QMenu, and then look at the scene, the undo history, the log or a plug-in's
 * call record. Many of them move the pointer, the scroll position and the cursor frame while the
 * menu is open, so a command passes only if it uses what was under the click.
 */
#include "TimelineFixture.h"

#include <QMenu>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "command/EditCommand.h"
#include "core/LogCapture.h"
#include "core/Text.h"
#include "panel/timeline/EditLayerObjectMenu.h"
#include "panel/tool/LayerSettingComponent.h"
#include "plugin/CommonPluginService.h"
#include "plugin/TestModules.h"
#include "window/widget/WindowTitleControl.h"

namespace TimelineTest {
namespace {

using Menu = Component::EditLayerObjectMenu;
using Entry = Menu::Entry;

// The menu as lines: "~" marks a grey entry, "parent>child" a sub-menu's entry, "-" a separator;
// the entries filled by others show as "[...]".
void flatten(const std::vector<Entry>& entries, const std::wstring& prefix, std::vector<std::wstring>& lines)
{
    for (const Entry& entry : entries) {
        // The mark goes in front of the prefix as well, so a grey line starts with "~" at whatever
        // depth it is; markOf relies on that.
        const std::wstring grey = entry.enabled ? L"" : L"~";
        switch (entry.type) {
        case Entry::Type::Item:
            lines.push_back(grey + prefix + entry.caption);
            break;
        case Entry::Type::Separator:
            // The prefix tells a separator inside a sub-menu, such as "整列>-", from one at the top
            // level.
            lines.push_back(prefix + L"-");
            break;
        case Entry::Type::SubMenu:
            // The trailing ">" keeps the sub-menu's own line distinct from an item with the same
            // caption.
            lines.push_back(grey + prefix + entry.caption + L">");
            // Children keep their own marks: below a grey sub-menu they are still listed, and
            // without "~" if they are enabled themselves.
            flatten(entry.children, prefix + entry.caption + L">", lines);
            break;
        case Entry::Type::ObjectAdd:
            // The index in brackets lets the order tests pin down which list of addable objects
            // stands here, not just its caption.
            lines.push_back(prefix + entry.caption + L" [" + std::to_wstring(entry.index) + L"]");
            break;
        case Entry::Type::Group:
            lines.push_back(prefix + L"[group]");
            break;
        case Entry::Type::Window:
            lines.push_back(prefix + L"[window]");
            break;
        }
    }
}

// Builds the menu for a state and returns its flattened form, the shape the builder tests compare.
std::vector<std::wstring> lines(const Menu::State& state)
{
    std::vector<std::wstring> out;
    flatten(Menu::build(state), L"", out);
    return out;
}

// How a caption shows in a menu. Absent is kept apart from Grey because some entries are left out
// when they do not apply, while others stay visible but disabled.
enum class Mark { On, Grey, Absent };

// Compares whole lines, so the caption must be written as the list holds it: "プラグイン>甲" for a child
// and "整列>" for a sub-menu in flattened lines, but "プラグイン" without the ">" in captions read from a
// QMenu. The first match decides.
Mark markOf(const std::vector<std::wstring>& menu, const std::wstring& caption)
{
    for (const auto& line : menu) {
        if (line == caption) {
            return Mark::On;
        }
        if (line == L"~" + caption) {
            return Mark::Grey;
        }
    }
    return Mark::Absent;
}

// The starting point of the object menu cases: one selected object under the pointer that can be
// split, with the other fields at their defaults. A case then changes just what it is about.
Menu::State objectState()
{
    Menu::State state;
    state.selectedCount = 1;
    state.hasObject = true;
    state.canSplit = true;
    return state;
}

TEST(TimelineContextMenuBuilderTest, TheLayerMenuInOrder)
{
    // An untouched state has no selection and no object, which gives the layer menu with its
    // paste, range and select entries grey.
    Menu::State state;
    EXPECT_EQ(lines(state),
              (std::vector<std::wstring>{L"メディアオブジェクトを追加 [200]",
                                         L"フィルタオブジェクトを追加 [202]",
                                         L"-",
                                         L"フィルタ効果を追加 [201]",
                                         L"-",
                                         L"~貼り付け",
                                         L"空のフレームを挿入",
                                         L"-",
                                         L"~選択範囲を切り取り",
                                         L"~選択範囲を切り取りして詰める",
                                         L"-",
                                         L"~オブジェクト選択>",
                                         L"オブジェクト選択>全てのオブジェクトを選択",
                                         L"オブジェクト選択>現在のフレーム以降に開始するオブジェクトを選択",
                                         L"オブジェクト選択>現在のフレーム以前に終了するオブジェクトを選択",
                                         L"オブジェクト選択>現在のフレーム上にあるオブジェクトを選択",
                                         L"-",
                                         L"[window]"}));
}

TEST(TimelineContextMenuBuilderTest, TheObjectMenuInOrder)
{
    // Two selected objects enable the alignment sub-menu, and together with the layer-range object
    // they bring in "対象レイヤー範囲を調整". The table test below shows that neither condition is enough for
    // that entry alone.
    Menu::State state = objectState();
    state.selectedCount = 2;
    state.layerRangeObject = true;
    state.canSeparateAudio = true;
    state.objectPlugins = {L"書き出し"};
    EXPECT_EQ(lines(state), (std::vector<std::wstring>{L"切り取り",
                                                       L"コピー",
                                                       L"~貼り付け",
                                                       L"削除",
                                                       L"複製",
                                                       L"分割",
                                                       L"-",
                                                       L"左側に詰める",
                                                       L"切り取りして詰める",
                                                       L"~切り出し",
                                                       L"長さを変更",
                                                       L"-",
                                                       L"整列>",
                                                       L"整列>オブジェクトの開始点を揃える",
                                                       L"整列>オブジェクトの終了点を揃える",
                                                       L"整列>オブジェクトの開始終了点を揃える",
                                                       L"整列>-",
                                                       L"整列>オブジェクトを詰めて開始位置を揃える",
                                                       L"整列>オブジェクトを詰めて終了位置を揃える",
                                                       L"整列>-",
                                                       L"整列>オブジェクトを均等配置",
                                                       L"-",
                                                       L"音声を分離",
                                                       L"オブジェクト名を変更",
                                                       L"プラグイン>",
                                                       L"プラグイン>書き出し",
                                                       L"-",
                                                       L"対象レイヤー範囲を調整",
                                                       L"-",
                                                       L"~中間点を追加",
                                                       L"~中間点を削除",
                                                       L"-",
                                                       L"[group]",
                                                       L"-",
                                                       L"エイリアスをファイルに保存",
                                                       L"エイリアスを作成"}));
}

TEST(TimelineContextMenuBuilderTest, EntriesAndGreyStatesFollowTheRightClick)
{
    // change edits a fresh objectState(), and expected lists just the captions the case is about,
    // so unrelated menu entries can change without touching it.
    struct Case {
        const char* name;
        std::function<void(Menu::State&)> change;
        std::vector<std::pair<std::wstring, Mark>> expected;
    };
    // Cases for the layer menu first assign {} to drop the object baseline. Point numbers count
    // from 1: with two points, 2 can be removed, while 3 is past the last and -1 means none near,
    // so both leave the removal grey. The Ctrl case keeps selectedCount at 1, which is why it
    // still gets the object menu although hasObject is false.
    const std::vector<Case> cases = {
        {"layer menu: the clipboard and a frame range enable their entries",
         [](Menu::State& s) {
             s = {};
             s.clipboardFilled = true;
             s.frameRange = true;
         },
         {{L"貼り付け", Mark::On}, {L"選択範囲を切り取り", Mark::On}, {L"選択範囲を切り取りして詰める", Mark::On},
          {L"プラグイン>", Mark::Absent}}},
        {"layer menu: Ctrl enables the select sub-menu",
         [](Menu::State& s) {
             s = {};
             s.ctrl = true;
         },
         {{L"オブジェクト選択>", Mark::On}}},
        {"layer menu: registrations bring the plug-in sub-menu",
         [](Menu::State& s) {
             s = {};
             s.layerPlugins = {L"甲", L"乙"};
         },
         {{L"プラグイン>", Mark::On}, {L"プラグイン>甲", Mark::On}, {L"プラグイン>乙", Mark::On}}},
        {"layer menu: object registrations are not listed there",
         [](Menu::State& s) {
             s = {};
             s.objectPlugins = {L"甲"};
         },
         {{L"プラグイン>", Mark::Absent}}},
        {"a point within reach enables its removal", [](Menu::State& s) { s.point = 2, s.pointCount = 2; },
         {{L"中間点を削除", Mark::On}}},
        {"a point number past the object's points", [](Menu::State& s) { s.point = 3, s.pointCount = 2; },
         {{L"中間点を削除", Mark::Grey}}},
        {"no point near the pointer", [](Menu::State& s) { s.point = -1, s.pointCount = 2; },
         {{L"中間点を削除", Mark::Grey}}},
        {"a section may be added at the split frame", [](Menu::State& s) { s.canAddSection = true; },
         {{L"中間点を追加", Mark::On}}},
        {"without an object under the pointer (Ctrl held over a selection)",
         [](Menu::State& s) {
             s.hasObject = false;
             s.ctrl = true;
             s.canAddSection = true;
             s.point = 1, s.pointCount = 1;
             s.canSeparateAudio = true;
         },
         {{L"中間点を追加", Mark::Grey},
          {L"中間点を削除", Mark::Grey},
          {L"オブジェクト名を変更", Mark::Grey},
          {L"音声を分離", Mark::Absent},
          {L"削除", Mark::On}}},
        {"no selected object spans the split frame", [](Menu::State& s) { s.canSplit = false; },
         {{L"分割", Mark::Grey}}},
        {"one selected object: no alignment", [](Menu::State&) {}, {{L"整列>", Mark::Grey}}},
        {"a frame range enables trimming", [](Menu::State& s) { s.frameRange = true; },
         {{L"切り出し", Mark::On}, {L"選択範囲を切り取り", Mark::Absent}}},
        {"a layer-range object alone is no reason to adjust", [](Menu::State& s) { s.layerRangeObject = true; },
         {{L"対象レイヤー範囲を調整", Mark::Absent}}},
        {"two objects without a layer-range object", [](Menu::State& s) { s.selectedCount = 2; },
         {{L"対象レイヤー範囲を調整", Mark::Absent}, {L"整列>", Mark::On}}},
        {"audio that cannot be separated", [](Menu::State& s) { s.canSeparateAudio = false; },
         {{L"音声を分離", Mark::Absent}}},
        {"the clipboard enables pasting", [](Menu::State& s) { s.clipboardFilled = true; },
         {{L"貼り付け", Mark::On}}},
        {"layer registrations are not listed in the object menu",
         [](Menu::State& s) { s.layerPlugins = {L"甲"}; }, {{L"プラグイン>", Mark::Absent}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu::State state = objectState();
        c.change(state);
        const auto menu = lines(state);
        for (const auto& [caption, mark] : c.expected) {
            // The caption is added to the failure text because one case checks several entries.
            EXPECT_EQ(markOf(menu, caption), mark) << System::wideToUtf8(caption);
        }
    }
}

// The strip's menu over the real dispatcher and commands.
class TimelineContextMenuTest : public TimelineFixture {
protected:
    // Three objects, one each on layers 0 to 2, give the tests different rows and frames to hit.
    // The scene is completed before makePanel, so the panel starts from its final size.
    TimelineContextMenuTest()
    {
        // One pixel per frame from frame 0.
        buildScene("L0: 100-199 @150 | L1: 300-349 | L2: 400-449");
        // Adds empty rows below the objects, which the tests that click on row 5 need.
        scene().layers.ensureLayer(20);
        // The edit settings outlive a test in the settings store.
        edit().settings.addSectionSplitByCursorFrame = 0;
        // Puts the scene's end well past frame 700, where the paste and plug-in tests click.
        scene().layers.lastFrame = 2000;
        makePanel();
        // Active before the menu opens, as a window is that the user clicks in.
        QWidget* widget = System::Singleton<Window::WindowService>::getInstance()->getMainWindow()->widget();
        widget->activateWindow();
        // Delivers the activation before a test sends its first click.
        QApplication::processEvents();
    }

    // What rightClick saw. opened stays false and captions stays empty if no menu came up.
    struct Popup {
        bool opened = false;
        // Top-level captions, "~" before a grey one.
        std::vector<std::wstring> captions;
    };
    // Right-clicks at the window point; while the menu is open it notes the captions, runs
    // whileOpen and chooses the top-level entry of that caption, or closes the menu.
    Popup rightClick(int x, int y, const std::wstring& choose = L"", const std::function<void()>& whileOpen = {},
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Filled by the timer callback through a reference. Both this and the timer are locals, so
        // the callback has to run while the mouse calls below are still processing events, which
        // is when the menu is open.
        Popup popup;
        // The menu may open a few turns of the loop after the click.
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                // Gives up after 500 misses at 10 ms, about five seconds, and leaves opened false
                // for the test to report.
                if (++tries > 500) {
                    poll.stop();
                }
                return;
            }
            // Stopped before anything else, so that events processed by whileOpen or by the chosen
            // command cannot run this callback a second time.
            poll.stop();
            popup.opened = true;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) {
                    continue;
                }
                const std::wstring text = action->text().toStdWString();
                popup.captions.push_back((action->isEnabled() ? L"" : L"~") + text);
                // Compared without the "~" mark, so a grey entry is found as well; it is then not
                // triggered, and the menu is closed instead.
                if (text == choose) {
                    chosen = action;
                }
            }
            // Runs between opening and choosing, which is the moment when a changed pointer or
            // view could mislead a command.
            if (whileOpen) {
                whileOpen();
            }
            if (chosen != nullptr && chosen->isEnabled()) {
                // Return triggers the active action of a QMenu, so the entry is chosen through the
                // menu's own key handling rather than by calling the action directly.
                menu->setActiveAction(chosen);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
            } else {
                // Closing is needed also when nothing is chosen: an open popup would take the
                // input of the next click.
                menu->close();
            }
        });
        poll.start(10);
        // The pointer is moved to the spot first, as it would be before a real click.
        move(x, y, modifiers);
        mouse(QEvent::MouseButtonPress, x, y, modifiers, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, x, y, modifiers, Qt::RightButton);
        return popup;
    }

    // What a re-read of the pointer would find now: another object hovered, the view scrolled.
    void movePointerAway()
    {
        // Frame 420 on row 2 lies on the third object. The vertical position is made relative to
        // the strip because the handler is called directly, not through the window.
        strip().onMouseMove(panel().frameToX(420), rowY(2) - strip().fullRect.y);
        panel().setScroll(0, 37);
        // Outside the three objects, so a split or a new point that read the cursor frame now
        // could not give the expected result.
        scene().view.cursorFrame = 999;
    }

    static Mark markIn(const Popup& popup, const std::wstring& caption) { return markOf(popup.captions, caption); }
};

TEST_F(TimelineContextMenuTest, ARightClickOnAnObjectSelectsItAndAddsThePointWhereItWasClicked)
{
    // Looked up before the click, so the check at the end reads the same object whatever is
    // hovered or selected by then.
    const auto object = objectAt(0, 120);
    std::vector<std::string> whileOpen;
    const Popup popup = rightClick(stripX(120), rowY(0), L"中間点を追加", [this, &whileOpen] {
        // Recorded while the menu is open, which shows that the click itself selects the object
        // and not the command that follows.
        whileOpen = selected();
        movePointerAway();
    });
    ASSERT_TRUE(popup.opened);
    EXPECT_EQ(markIn(popup, L"分割"), Mark::On);
    // The object's point at 150 is 30 pixels from the click, too far to be removed.
    EXPECT_EQ(markIn(popup, L"中間点を削除"), Mark::Grey);
    EXPECT_EQ(whileOpen, std::vector<std::string>{"0:100"});
    // Points are stored as distances from the object's start at 100: the click at 120 gives 20,
    // placed before the existing 50 from frame 150.
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{20, 50}));
}

TEST_F(TimelineContextMenuTest, WithCursorSplittingTheCursorFrameIsTheSplitFrame)
{
    edit().settings.addSectionSplitByCursorFrame = 1;
    // Differs from the clicked frame 120, so the result tells which one was used: 180 gives offset
    // 80, the click would give 20. The cursor has moved to 999 by the time the entry is chosen, so
    // 180 must have been noted at the click.
    scene().view.cursorFrame = 180;
    const auto object = objectAt(0, 120);
    const Popup popup = rightClick(stripX(120), rowY(0), L"中間点を追加", [this] { movePointerAway(); });
    ASSERT_TRUE(popup.opened);
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{50, 80}));
}

TEST_F(TimelineContextMenuTest, SplitActsOnTheClickedObjectAndFrame)
{
    // Started before the click so that it catches the command's message, which carries the frame
    // the split was given. The loop keeps the lines from splitObject, and comparing the whole list
    // also rules out a second split.
    LogCapture log;
    const Popup popup = rightClick(stripX(320), rowY(1), L"分割", [this] { movePointerAway(); });
    EXPECT_EQ(markIn(popup, L"分割"), Mark::On);
    std::vector<std::string> splits;
    for (const auto& line : log.snapshot()) {
        if (line.source == "Edit::EditCommand::splitObject") {
            splits.push_back(line.message);
        }
    }
    EXPECT_EQ(splits, std::vector<std::string>{"split object num=1 frame=320"});
}

TEST_F(TimelineContextMenuTest, PointRemovalNeedsAPointWithinEightPixels)
{
    // At one pixel per frame the point at 150 is 7 pixels from 157 and 9 from 159, one on either
    // side of the limit. The first two clicks choose nothing, so the point is still there for the
    // third, which is 4 pixels away on the other side.
    EXPECT_EQ(markIn(rightClick(stripX(157), rowY(0)), L"中間点を削除"), Mark::On);
    EXPECT_EQ(markIn(rightClick(stripX(159), rowY(0)), L"中間点を削除"), Mark::Grey);
    const auto object = objectAt(0, 120);
    rightClick(stripX(146), rowY(0), L"中間点を削除", [this] { movePointerAway(); });
    EXPECT_TRUE(object->frame.sectionOffsets.empty());
}

TEST_F(TimelineContextMenuTest, CtrlRightClickOnAnObjectOpensTheLayerMenuAndSelectsNothing)
{
    const Popup popup = rightClick(stripX(120), rowY(0), L"", {}, Qt::ControlModifier);
    ASSERT_TRUE(popup.opened);
    // Guards the front() call below.
    ASSERT_FALSE(popup.captions.empty());
    EXPECT_EQ(popup.captions.front(), L"メディアオブジェクトを追加");
    // Ctrl also enables the select sub-menu, which is grey in a plain layer menu.
    EXPECT_EQ(markIn(popup, L"オブジェクト選択"), Mark::On);
    EXPECT_TRUE(selected().empty());
    // The Ctrl press and release must not change the zoom either.
    EXPECT_EQ(panel().getZoom(), 10000);
}

TEST_F(TimelineContextMenuTest, APasteFromTheLayerMenuLandsOnTheClickedRowAndFrame)
{
    // copyObject works on the focus object here, so no click is needed to fill the clipboard. The
    // focus is dropped again afterwards, and the paste starts without one.
    edit().setFocusObject(objectAt(1, 300));
    Edit::EditCommand::copyObject();
    scene().view.focusObject.reset();
    const Popup popup = rightClick(stripX(700), rowY(5), L"貼り付け", [this] { movePointerAway(); });
    ASSERT_TRUE(popup.opened);
    EXPECT_EQ(markIn(popup, L"貼り付け"), Mark::On);
    const auto pasted = objectAt(5, 700);
    ASSERT_NE(pasted, nullptr);
    // The copy keeps the source's length: 300-349 is 50 frames, so from 700 it ends at 749.
    EXPECT_EQ(pasted->frame.start, 700);
    EXPECT_EQ(pasted->frame.end, 749);
    EXPECT_EQ(scene().view.cursorLayer, 5);
}

TEST_F(TimelineContextMenuTest, DeleteIsOneUndoStep)
{
    rightClick(stripX(420), rowY(2), L"削除");
    EXPECT_TRUE(scene().layers.getEntry(2).objects.empty());
    // A single undo has to bring the object back to its row.
    undo().undo();
    EXPECT_NE(objectAt(2, 420), nullptr);
}

TEST_F(TimelineContextMenuTest, PluginEntriesCallTheirRegistration)
{
    // Holds the service for the whole test and is declared before the plug-in, so it is destroyed
    // after it.
    System::Singleton<Plugin::CommonPluginService> plugins;
    TestModules::InstalledCommonPlugin plugin("testcommon");
    const Popup layer = rightClick(stripX(700), rowY(5));
    EXPECT_EQ(markIn(layer, L"プラグイン"), Mark::On);
    // The actions are run directly with an index into the registrations, here the first one of
    // either kind.
    strip().runMenuAction(Menu::Action::LayerPlugin, 0, {});
    strip().runMenuAction(Menu::Action::ObjectPlugin, 0, {});
    EXPECT_EQ(plugin.calls(), "ILO");
    // Index 0 reached a registration just above; 1 has none and must throw instead of being
    // ignored.
    EXPECT_THROW(strip().runMenuAction(Menu::Action::ObjectPlugin, 1, {}), std::exception);
}

// "レイヤーを設定" on a layer's header shows the hidden layer panel on that layer, and moves a
// shown one there although it does not follow the selection.
TEST_F(TimelineContextMenuTest, TheHeaderCommandShowsTheLayerPanelOrMovesItToTheLayer)
{
    System::Singleton<Component::LayerSettingComponent> holder;
    // Fetches the panel anew at each use instead of keeping a pointer across the steps below.
    const auto shown = [] { return System::Singleton<Component::LayerSettingComponent>::getInstance(); };
    // Turns off following the selection, so a change of target below has to come from the header
    // command.
    shown()->clickLayerChangeTarget = 0;
    ASSERT_TRUE(shown()->isHidden());
    const int x = header().fullRect.x + 10;
    ASSERT_TRUE(rightClick(x, rowY(2), L"レイヤーを設定").opened);
    // Below a timeline over the whole window it would take the timeline's height: it opens in a
    // window of its own, rebuilt after the menu's dispatch.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    Component::LayerSettingComponent& layers = *shown();
    EXPECT_TRUE(layers.isFloating());
    EXPECT_FALSE(layers.isHidden());
    ASSERT_NE(layers.target, nullptr);
    // Row 2 is layer index 2, counted from 0.
    EXPECT_EQ(layers.target->index, 2);
    ASSERT_TRUE(rightClick(x, rowY(1), L"レイヤーを設定").opened);
    EXPECT_FALSE(layers.isHidden());
    EXPECT_EQ(layers.target->index, 1);
    // The title counts from 1, so layer index 1 reads "Layer2".
    EXPECT_EQ(layers.title->titleText.text, L"Layer2");
}

}  // namespace
}  // namespace TimelineTest
