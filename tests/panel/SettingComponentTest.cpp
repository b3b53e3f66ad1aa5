/*
 * Checks the settings panel from its arithmetic up to its pixels. The first tests feed tables to
 * static functions that pick a section, bound the scrolling and stack the rows. The fixture tests
 * then put objects into a scene, make a panel and drive it by focus, cursor, wheel, options and
 * edit notices, reading back its blocks, indices and scroll position. The last group brings an
 * effect of its own, changes its values by different routes and compares grabbed pictures of the
 * window, so that a row left unpainted or painted over shows up as differing pixels.
 */
#include "SettingComponentFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "core/Text.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "media/RenderTarget.h"
#include "panel/property/EffectItemColorControl.h"
#include "panel/property/EffectItemNumberControl.h"
#include "panel/tool/EffectColorSettingComponent.h"
#include "render/AnchorControl.h"
#include "window/widget/ButtonInputControl.h"
#include "window/widget/SliderInputControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/ObjectFrameSection.h"
#include "project/ProjectHooks.h"
#include "project/UpdateSection.h"
#include "window/widget/IconButtonControl.h"
#include "window/PopupMenu.h"
#include "window/widget/ScrollBarControl.h"

namespace {

using Component::SettingComponent;
using SettingPanelTest::SettingComponentFixture;

TEST(SettingComponentSectionTest, IndicesFollowTheNearerPointOfTheSection)
{
    // `frame` is a frame of the scene, while `offsets` count from the object's start: the object
    // 100 to 130 with the offset 10 has its midpoint at frame 110. `expected` holds the section
    // count, the current index and the nearest point, in that order.
    struct Case {
        const char* name;
        std::int32_t start;
        std::int32_t end;
        std::vector<std::int32_t> offsets;
        std::int32_t frame;
        std::int32_t mode;
        SettingComponent::SectionIndices expected;
    };
    // Points are numbered from 0 at the start, through the midpoints, up to the section count at
    // the end. The next point is nearest once the frame lies more than half a section in: in the
    // section 10 to 20 the half is 5, so 14 gives point 1 and 16 gives point 2. Modes 0 and 1 take
    // that point as the current index too. Mode 2 keeps the section under the frame, so 16 gives
    // current 1 and nearest 2, and the end frame 30 still belongs to the last section, 2.
    const Case cases[] = {
        {"no midpoints, before the middle", 0, 10, {}, 3, 2, {1, 0, 0}},
        {"no midpoints, past the middle, sections shown", 0, 10, {}, 6, 2, {1, 0, 1}},
        {"no midpoints, past the middle, mode 0", 0, 10, {}, 6, 0, {1, 1, 1}},
        {"no midpoints, past the middle, mode 1", 0, 10, {}, 6, 1, {1, 1, 1}},
        {"exactly at the half keeps the start point", 0, 10, {}, 5, 0, {1, 0, 0}},
        {"an odd length halves toward zero", 0, 11, {}, 6, 0, {1, 1, 1}},
        {"a middle section before its middle", 0, 30, {10, 20}, 14, 0, {3, 1, 1}},
        {"a middle section past its middle, mode 0", 0, 30, {10, 20}, 16, 0, {3, 2, 2}},
        {"a middle section past its middle, mode 2", 0, 30, {10, 20}, 16, 2, {3, 1, 2}},
        {"the last section past its middle", 0, 30, {10, 20}, 26, 1, {3, 3, 3}},
        {"the end point, sections shown", 0, 30, {10, 20}, 30, 2, {3, 2, 3}},
        {"on a midpoint", 0, 30, {10, 20}, 10, 0, {3, 1, 1}},
        {"an object that starts later", 100, 110, {}, 106, 1, {1, 1, 1}},
        {"the first section of a later object", 100, 130, {10}, 104, 0, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        // The trace puts the case's name into a failure message. An EXPECT lets the loop go on, so
        // one run lists all the wrong cases.
        SCOPED_TRACE(c.name);
        Edit::ObjectFrameSection frame;
        frame.start = c.start;
        frame.end = c.end;
        frame.sectionOffsets = c.offsets;
        const auto got = SettingComponent::computeSectionIndices(frame, c.frame, c.mode);
        EXPECT_EQ(got.sectionCount, c.expected.sectionCount);
        EXPECT_EQ(got.current, c.expected.current);
        EXPECT_EQ(got.nearest, c.expected.nearest);
    }
}

TEST(SettingComponentLayoutTest, ScrollingLeavesTwoRowsAtTheTopAndKeepsTheTail)
{
    // `wanted` is the position asked for. The other four are sizes in pixels: the whole panel, the
    // header in it, the content and one row.
    struct Case {
        const char* name;
        std::int32_t wanted;
        std::int32_t panel;
        std::int32_t header;
        std::int32_t content;
        std::int32_t row;
        SettingComponent::ScrollState expected;
    };
    // The view is panel − header, 278 pixels of 300, and the range ends at content + tail. The
    // largest position is the range less the view, but at least 0: 1000 + 230 − 278 = 952. In the
    // low panel the tail would be 50 − 48 − 22 = −20, so one row of 24 takes its place and the
    // largest position is 400 + 24 − 28 = 396. For the content of 40 the sum 40 + 230 − 278 is
    // negative: the position stays 0, and the last visible pixel, 278, lies beyond the range's end
    // at 270.
    const Case cases[] = {
        // Tail 300 − 48 − 22 = 230; the largest position is 1000 − 48.
        {"long content, past the end", 2000, 300, 22, 1000, 24, {952, 952, 0, 1230, 952, 1230}},
        {"long content, inside", 100, 300, 22, 1000, 24, {100, 952, 0, 1230, 100, 378}},
        {"a negative position", -5, 300, 22, 1000, 24, {0, 952, 0, 1230, 0, 278}},
        {"content shorter than two rows", 30, 300, 22, 40, 24, {0, 0, 0, 270, 0, 278}},
        {"no content", 0, 300, 22, 0, 24, {0, 0, 0, 230, 0, 278}},
        // A low panel keeps a tail of one row.
        {"a low panel", 1000, 50, 22, 400, 24, {396, 396, 0, 424, 396, 424}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = SettingComponent::computeScroll(c.wanted, c.panel, c.header, c.content, c.row);
        EXPECT_EQ(got.position, c.expected.position);
        EXPECT_EQ(got.largest, c.expected.largest);
        EXPECT_EQ(got.rangeMinimum, c.expected.rangeMinimum);
        EXPECT_EQ(got.rangeMaximum, c.expected.rangeMaximum);
        // The visible part starts at the bounded position, not at the wanted one: 2000 asked for
        // gives 952 here as well.
        EXPECT_EQ(got.visibleFirst, c.expected.visibleFirst);
        EXPECT_EQ(got.visibleLast, c.expected.visibleLast);
    }
}

TEST(SettingComponentLayoutTest, RowsEndingBeforeTheRightEdgeShareALine)
{
    // A row is given by its height and the fraction of the width at which it ends. `ys` lists the
    // top of each row, and `bottom` is the end of the stack as stackRows returns it.
    struct Case {
        const char* name;
        std::vector<SettingComponent::RowExtent> rows;
        std::vector<std::int32_t> ys;
        std::int32_t bottom;
    };
    // The y moves on only after a row that ends at 1.0. In the second case the row ending at 0.5
    // leaves y at 26, so its neighbour starts there too, and that one's 24 pixels lead to 50. In
    // the third case the last row ends at 0.5: its height is not added, and the stack ends at 50,
    // which is that row's own top.
    const Case cases[] = {
        {"full rows stack", {{24, 1.0f}, {24, 1.0f}, {3, 1.0f}}, {26, 50, 74}, 77},
        {"two half rows on one line", {{24, 0.5f}, {24, 1.0f}, {24, 1.0f}}, {26, 26, 50}, 74},
        {"a half row alone still ends its line with the next", {{24, 1.0f}, {24, 0.5f}}, {26, 50}, 50},
        {"no rows", {}, {}, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts empty for each case, so the comparison also shows that a case without
        // rows adds no entry.
        std::vector<std::int32_t> ys;
        EXPECT_EQ(SettingComponent::stackRows(26, c.rows, ys), c.bottom);
        EXPECT_EQ(ys, c.ys);
    }
}

class SettingComponentTest : public SettingComponentFixture {};

TEST_F(SettingComponentTest, BlocksStackUnderTheHeaderAndScroll)
{
    // Five effects make four blocks, because the input and the output share the first one. The
    // last effect has no rows, so its block is the bare strip.
    const auto object = addObject(0, 0, 99, {L"テスト入力", L"テスト出力", L"テストA", L"テストB", L"テスト空"});
    // Assigned before the panel exists, so making and showing the panel has to take up the focused
    // object by itself, without a notice about the focus.
    scene().view.focusObject = object;
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    ASSERT_EQ(p.getTarget(), object);
    ASSERT_EQ(p.getBlocks().size(), 4u);
    const std::int32_t r = Setting::Metric::settingRowHeight;
    const std::int32_t strip = Setting::Metric::settingItemHeight + 4;
    // Input: the output's label and row, the input's label and two rows.
    const std::int32_t input = strip + 5 * r;
    // Filter: two rows, the group's label and two rows, the end, one row; only an input block
    // labels the whole effects.
    const std::int32_t filter = strip + 6 * r + 3;
    EXPECT_EQ(rowWords(*p.getBlocks()[0]),
              (std::vector<std::wstring>{L"<テスト出力>", L"出力A", L"<テスト入力>", L"入力A", L"入力B"}));
    EXPECT_EQ(rowWords(*p.getBlocks()[1]),
              (std::vector<std::wstring>{L"一", L"二", L"<グループ>", L"三", L"四", L"|", L"五"}));
    const std::vector<std::int32_t> heights{input, filter, filter, strip};
    // Each expected top is the header's height plus the heights of the blocks before it, so the
    // blocks have to touch without a gap.
    std::int32_t y = p.headerHeight;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& block = *p.getBlocks()[i];
        EXPECT_EQ(block.fullRect.y, y);
        EXPECT_EQ(block.fullRect.height, heights[i]);
        y += heights[i];
    }
    EXPECT_EQ(p.contentHeight, input + 2 * filter + strip);
    // The rows lie inside their block, one under the other.
    const auto& first = *p.getBlocks()[0];
    EXPECT_EQ(first.rows.front()->fullRect.y, first.fullRect.y + strip);
    // The block has five rows. Four of them lie above the last one, which therefore starts four
    // row heights below the strip.
    EXPECT_EQ(first.rows.back()->fullRect.y, first.fullRect.y + strip + 4 * r);
    // Row 5 is the group's end, the "|" among the words above. Its 3 pixels are the + 3 in
    // `filter`; the other six rows have the full height.
    const auto& end = *p.getBlocks()[1]->rows[5];
    ASSERT_NE(dynamic_cast<const Component::EffectItemGroupLabelTerminateControl*>(&end), nullptr);
    EXPECT_EQ(end.fullRect.height, 3);

    // Scrolled to the end, two rows' worth of content stays below the header.
    p.scrollTo(100000);
    EXPECT_EQ(p.scrollPosition, p.contentHeight - 2 * r);
    EXPECT_EQ(first.fullRect.y, p.headerHeight - p.scrollPosition);
    const auto* bar = p.getScrollBar();
    // The same tail that computeScroll works with: what two rows and the header leave of the
    // panel's height, but at least one row. The bar's maximum counts it on top of the content.
    const std::int32_t tail = std::max(kHeight - 2 * r - p.headerHeight, r);
    EXPECT_EQ(bar->maximum, p.contentHeight + tail);
    EXPECT_EQ(bar->first, p.scrollPosition);

    // One wheel notch scrolls by two rows.
    p.scrollTo(0);
    // A negative delta scrolls down and a positive one up. Starting from 0, the second notch has
    // to take back exactly what the first one moved.
    wheel(100, 200, -120);
    EXPECT_EQ(p.scrollPosition, 2 * r);
    wheel(100, 200, 120);
    EXPECT_EQ(p.scrollPosition, 0);
}

TEST_F(SettingComponentTest, ShortContentLeavesABlankAreaAndDoesNotScroll)
{
    const auto object = addObject(0, 0, 9, {L"テスト空"});
    scene().view.focusObject = object;
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    ASSERT_EQ(p.getBlocks().size(), 1u);
    // The content is no higher than the two rows that may stay at the top, so the largest position
    // is 0 and the request for 500 is cut to it.
    p.scrollTo(500);
    EXPECT_EQ(p.scrollPosition, 0);
    // Below the only block the panel shows its background.
    p.repaint();
    const QImage shot = grab();
    // The scroll position is 0, so header plus content is where the block ends; 20 pixels further
    // down no edge of it is sampled.
    const std::int32_t below = p.headerHeight + p.contentHeight + 20;
    EXPECT_EQ(QColor(shot.pixel(20, below)), style("Background"));
    EXPECT_EQ(QColor(shot.pixel(20, p.headerHeight + 1)), style("Background")) << "the block's top line";
}

// A panel docked away from the window's corner, scrolled to its end and past it: below the last
// row only the background shows, not what was painted there before.
TEST_F(SettingComponentTest, ScrolledPastTheEndThePanelShowsBackgroundBelowItsLastRow)
{
    const auto object = addObject(0, 0, 99, {L"テスト入力", L"テスト出力", L"テストA", L"テストB", L"テストA"});
    scene().view.focusObject = object;
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    // The offset of 60 and 40 makes window and panel coordinates differ, so a background painted
    // at the wrong one of the two would leave old pixels behind. The size shrinks by the same
    // amounts, which keeps the panel inside the window.
    p.rectangle = Window::WindowRect{60, 40, kWidth - 60, kHeight - 40};
    p.procMove();
    p.repaint();
    // Content that fitted the panel would leave a blank area without any scrolling, and the checks
    // below would then say nothing about leftovers.
    ASSERT_GT(p.contentHeight, p.rectangle.height);
    // Both requests lie past the largest position and are cut to it. The second one therefore asks
    // for the place where the panel already stands, and the background has to hold after that too.
    for (const std::int32_t wanted : {p.contentHeight, 100000}) {
        SCOPED_TRACE(wanted);
        p.scrollTo(wanted);
        const QImage shot = grab();
        // The end of the content in the panel's coordinates: moved down by the header and up by
        // the scroll position.
        const std::int32_t below = p.headerHeight + p.contentHeight - p.scrollPosition;
        ASSERT_LT(below, p.rectangle.height);
        const QColor background = style("Background");
        // A sparse grid is enough to meet the remains of a row. The columns under the scroll bar
        // are left out, because the bar paints there.
        for (std::int32_t y = below + 1; y < p.rectangle.height; y += 3) {
            for (std::int32_t x = 0; x < p.rectangle.width - p.getScrollBarSize(); x += 7) {
                ASSERT_EQ(QColor(shot.pixel(p.rectangle.x + x, p.rectangle.y + y)), background)
                    << "at " << x << ", " << y << " of the panel";
            }
        }
    }
}

TEST_F(SettingComponentTest, TheTargetFollowsFocusCursorAndDeletion)
{
    const auto a = addObject(0, 0, 29, {L"テスト入力", L"テスト出力"}, {10, 20});
    const auto b = addObject(1, 0, 29, {L"テストA"});
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    EXPECT_FALSE(p.getTarget());
    EXPECT_TRUE(p.getBlocks().empty());
    std::vector<int> shownSections;
    std::vector<int> chosenPoints;
    auto& events = *System::Singleton<Event::EventService>::getInstance();
    // Both lambdas hold references to vectors local to this test, so the subscriptions made under
    // `this` have to be removed before the test ends.
    events.sectionRefreshListeners.subscribe(this, [&](int index) { shownSections.push_back(index); });
    events.selectedSectionListeners.subscribe(this, [&](int index) { chosenPoints.push_back(index); });

    edit().setFocusObject(a);
    ASSERT_EQ(p.getTarget(), a);
    EXPECT_EQ(p.sectionCount, 3);
    EXPECT_EQ(p.getHeader()->presetButton->enabled, 1);

    // The cursor past the middle of section 1 shows section 1 (mode 2); the nearest point is 2.
    edit().setCursorFrame(16);
    EXPECT_EQ(p.currentSectionIndex, 1);
    EXPECT_EQ(p.nearestPointIndex, 2);
    EXPECT_EQ(shownSections.back(), 1);
    // A point chosen elsewhere announces its section and the point that changed.
    chosenPoints.clear();
    // The cursor at 16 has already made point 2 the nearest, and frame 20 is point 2: the section
    // goes from 1 to 2, but no point is announced. Frame 0 then changes the point from 2 to 0,
    // which is announced once.
    p.selectSectionByFrame(20);
    EXPECT_EQ(p.currentSectionIndex, 2);
    EXPECT_EQ(p.nearestPointIndex, 2);
    EXPECT_TRUE(chosenPoints.empty());
    p.selectSectionByFrame(0);
    EXPECT_EQ(chosenPoints, std::vector<int>{0});

    edit().setFocusObject(b);
    ASSERT_EQ(p.getTarget(), b);
    ASSERT_EQ(p.getBlocks().size(), 1u);
    // Deleted: the panel empties at the next object-changed notice.
    b->layer = -1;
    // `b` still holds the object, so it exists; the layer of −1 alone marks it as deleted, and
    // this notice is where the panel notices it.
    events.objectChangedListeners.call(b);
    EXPECT_FALSE(p.getTarget());
    EXPECT_TRUE(p.getBlocks().empty());
    EXPECT_EQ(p.getHeader()->presetButton->enabled, 0);
    EXPECT_EQ(p.getHeader()->addFilterButton->enabled, 0);
    events.removeListeners(this);
}

TEST_F(SettingComponentTest, AnEditThatChangesEffectsRebuildsTheBlocksAtTheNotice)
{
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA"});
    scene().view.focusObject = object;
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    ASSERT_EQ(p.getBlocks().size(), 2u);
    {
        // The section closes at the end of the inner scope, so the flags and the object have to be
        // set before that brace, and the new blocks can only be checked after it.
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.effectsChanged = true;
        section.objectChanged = true;
        section.eventObject = object;
        object->effects.list.push_back(effects().createEffect(L"テストB"));
        // The close clears the blocks before it tells the listeners.
    }
    ASSERT_EQ(p.getBlocks().size(), 3u);
    // The input and output share block 0 and the first filter is block 1, so the added effect is
    // block 2.
    EXPECT_EQ(std::wstring(p.getBlocks()[2]->effect->name), L"テストB");
}

TEST_F(SettingComponentTest, TheHeaderWheelStepsTheCursorInsideTheObject)
{
    struct Case {
        std::int32_t cursor;
        std::int32_t delta;
        std::int32_t expected;
    };
    // A positive delta steps one frame back; zero and negative ones step forward. The result is
    // held to 10 to 29 after the step: 3 becomes 4 and then 10, 40 becomes 39 and then 29.
    const Case cases[] = {
        {15, -120, 16}, {15, 0, 16}, {15, 120, 14}, {29, -120, 29}, {10, 120, 10}, {3, -120, 10}, {40, 120, 29},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Component::SettingHeader::wheelFrame(c.cursor, c.delta, 10, 29), c.expected)
            << c.cursor << " " << c.delta;
    }
    const auto object = addObject(0, 10, 29, {L"テストA"});
    // This object reaches frame 99, so what holds the cursor at 29 below is the end of the shown
    // object and not the end of the scene.
    addObject(1, 0, 99, {L"テストA"});
    scene().view.focusObject = object;
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    edit().setCursorFrame(29);
    const auto& header = *p.getHeader();
    wheel(header.fullRect.x + 10, header.fullRect.y + 5, -120);
    EXPECT_EQ(scene().view.cursorFrame, 29);
    wheel(header.fullRect.x + 10, header.fullRect.y + 5, 120);
    EXPECT_EQ(scene().view.cursorFrame, 28);
}

TEST_F(SettingComponentTest, TheSettingsSectionKeepsItsValuesAndFallsBackOnBadText)
{
    System::IniFile& store = *Setting::getUserSettingStore();
    // The texts go into the store before the panel is made, since the panel has its settings as
    // soon as it exists. "many" is no number, so the ratio comes out as 100, while the readable
    // texts beside it are kept.
    store.getValue("Setting", "SectionViewMode").text = "0";
    store.getValue("Setting", "SliderButtonStep").text = "0.5";
    store.getValue("Setting", "SliderMoveRatio").text = "many";
    Component::SettingComponent& p = makePanel();
    EXPECT_EQ(p.sectionViewMode, 0);
    EXPECT_FLOAT_EQ(p.sliderButtonStep, 0.5f);
    EXPECT_EQ(p.sliderMoveRatio, 100);
    EXPECT_EQ(p.visibleSubGroupLabel, 1);
}

}  // namespace

namespace {

// The option sub-menu's commands in the order of its entries.
std::vector<std::function<void()>> optionCommands(Component::SettingComponent& p, Window::PopupMenu& menu)
{
    p.appendOptionMenu(menu);
    // Copying into a map sorts the commands by id. That is the order of the entries as long as ids
    // rise with each entry appended, and the indices hold only for a menu that was empty before.
    std::map<std::int32_t, std::function<void()>> byId(menu.commands.begin(), menu.commands.end());
    std::vector<std::function<void()>> commands;
    for (auto& [id, command] : byId) {
        commands.push_back(command);
    }
    return commands;
}

TEST_F(SettingComponentTest, OptionsRebuildTheBlocksAndTheViewModeTellsTheOtherPanels)
{
    // With the midpoint at 10, the cursor at 8 is past the first section's half of 5. Mode 2 stays
    // in section 0 while mode 0 goes to point 1, so the change of mode can be seen in the index.
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA"}, {10});
    scene().view.focusObject = object;
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    edit().setCursorFrame(8);
    ASSERT_EQ(p.currentSectionIndex, 0);
    int notices = 0;
    auto& events = *System::Singleton<Event::EventService>::getInstance();
    events.objectChangedListeners.subscribe(this, [&](const std::shared_ptr<Edit::Object>& changed) {
        // Counts only notices that carry no object, which is the kind the change of view mode
        // sends.
        notices += changed ? 0 : 1;
    });
    Window::PopupMenu menu;
    const auto commands = optionCommands(p, menu);
    // 区間表示しない, 区間表示する, 2点間のみ表示, the slider dialog, then seven switches.
    ASSERT_EQ(commands.size(), 11u);
    const Component::EffectSetting* before = p.getBlocks()[1].get();
    commands[0]();
    EXPECT_EQ(p.sectionViewMode, 0);
    EXPECT_EQ(p.currentSectionIndex, 1) << "past the middle, the nearer point";
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(p.getBlocks().size(), 2u);
    EXPECT_NE(p.getBlocks()[1].get(), before) << "the blocks are made again";

    // "サブグループ項目を表示" off: no label rows.
    commands[10]();
    EXPECT_EQ(p.visibleSubGroupLabel, 0);
    // The row that ends the group goes together with the group's label. The rows inside the group
    // stay.
    EXPECT_EQ(rowWords(*p.getBlocks()[1]), (std::vector<std::wstring>{L"一", L"二", L"三", L"四", L"五"}));
    commands[4]();
    EXPECT_EQ(p.sliderDirectMove, 1);

    // A cancelled slider dialog changes nothing and rebuilds nothing.
    before = p.getBlocks()[1].get();
    // The driver answers the dialog with its cancel command in the user's place. It has to be set
    // before command 3 opens the dialog, and it is taken away afterwards so that it answers no
    // later one.
    Platform::Ui::setDialogDriver([](QDialog& dialog) { Platform::Ui::pressDialogCommand(dialog, 2); });
    commands[3]();
    Platform::Ui::setDialogDriver({});
    EXPECT_EQ(p.getBlocks()[1].get(), before);
    EXPECT_EQ(p.sliderMoveMode, 1);
    EXPECT_EQ(p.sliderMoveRatio, 100);
    events.removeListeners(this);
}

TEST_F(SettingComponentTest, FoldingAllFoldsEveryEffectUnlessAllAreFolded)
{
    const auto object = addObject(0, 0, 29, {L"テスト入力", L"テスト出力", L"テストA", L"テストB"});
    // One effect folded beforehand makes the state mixed. Folding has to close the other three and
    // leave this one closed; flipping each effect would open it.
    object->effects.list[2]->hide = true;
    scene().view.focusObject = object;
    Component::SettingComponent& p = makePanel();
    p.setVisible(true);
    // Taken before the first call, so the comparison at the end covers the folding and the
    // unfolding.
    const std::size_t steps = undoSteps();
    p.foldAll();
    for (const auto& effect : object->effects.list) {
        EXPECT_TRUE(effect->hide) << System::wideToUtf8(effect->name);
    }
    const std::int32_t strip = Setting::Metric::settingItemHeight + 4;
    // Four folded effects, but three strips, because the input and the output lie in one block.
    EXPECT_EQ(p.contentHeight, 3 * strip);
    p.foldAll();
    for (const auto& effect : object->effects.list) {
        EXPECT_FALSE(effect->hide) << System::wideToUtf8(effect->name);
    }
    EXPECT_GT(p.contentHeight, 3 * strip);
    EXPECT_EQ(undoSteps(), steps) << "folding is a view state";
}

}  // namespace

namespace setting_component_rows {

// A filter with a number row, a colour and a handle whose drag moves its X by the mouse's dx.
class ShownValueEffect : public Effect::EffectBase {
public:
    ShownValueEffect() : EffectBase(L"テスト表示値", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    // Makes an effect with the values its members start with, not a copy of this one's values.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<ShownValueEffect>(); }
    // Event 1 adds `dx` to the value already there, so the steps of a drag add up. Other events
    // leave the value alone and also return true.
    bool anchorEvent(Anchor::AnchorItemParam& record, std::int32_t) override
    {
        if (record.event == 1) {
            x.setValueAt(x.getPointValueDouble(0) + record.dx, 0);
        }
        return true;
    }

    // Both items are handed the base's `items` in the order of their declaration, which makes the
    // number row 0 and the colour row 1. The tests look the rows up by these indices, so the order
    // matters.
    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.01};
    Effect::EffectItemColor color{items, L"色", 0xff, 0xff, 0xff};
};

class ShownValueTest : public SettingComponentFixture {
public:
    // The colour panel's singleton is made after the fixture's own set-up and dropped before its
    // tear-down. The effect replaces the object's list before the panel is made, so the first
    // block already shows it.
    void SetUp() override
    {
        SettingComponentFixture::SetUp();
        colors_ = std::make_unique<System::Singleton<Component::EffectColorSettingComponent>>();
        effect = std::make_shared<ShownValueEffect>();
        object = addObject(0, 0, 99, {});
        object->effects.list = {effect};
        scene().view.focusObject = object;
        makePanel().setVisible(true);
    }
    void TearDown() override
    {
        colors_.reset();
        SettingComponentFixture::TearDown();
    }

    // Looks the control up at each call, because setting the target again or an edit can replace
    // the rows, and a kept reference would then point to a row that is gone.
    Component::EffectItemNumberControl& row()
    {
        auto* shown = dynamic_cast<Component::EffectItemNumberControl*>(panel().getBlocks().at(0)->rows.at(0).get());
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
    // The window's pixels over the value of the row's slider: as the panel painted it, and as
    // the slider showing the value draws itself alone (its step buttons draw over what lies
    // below them, so they are left out).
    std::pair<QImage, QImage> sliderPictures()
    {
        Control::SliderInputControl& slider = *row().startSlider;
        const Window::WindowRect& value = slider.surface->fullRect;
        const QRect area(value.x, value.y, value.width, value.height);
        // This picture has to be taken first: the slider then draws over the same pixels of the
        // window.
        const QImage painted = grab().copy(area);
        {
            // The inner braces end the draw scope before the second picture is grabbed.
            const Media::RenderTarget::DrawScope draw(service());
            slider.procPaint();
        }
        return {painted, grab().copy(area)};
    }

    std::shared_ptr<ShownValueEffect> effect;
    std::shared_ptr<Edit::Object> object;

private:
    std::unique_ptr<System::Singleton<Component::EffectColorSettingComponent>> colors_;
};

// However the value changed, the row shows it: its slider holds the value's text and nothing of
// the panel paints over what that slider draws.
TEST_F(ShownValueTest, TheRowShowsEveryChangeWhateverMadeIt)
{
    struct Case {
        const char* what;
        std::function<void(ShownValueTest&)> change;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"a preview handle's drag",
         [](ShownValueTest& t) {
             Anchor::AnchorControl handles;
             Anchor::AnchorItem item;
             item.kind = 9;
             item.flags = Anchor::AnchorItem::interactiveFlag;
             item.object = t.object;
             item.effect = t.effect;
             item.screen = {0.0f, 0.0f, 0.5f, 1.0f};
             handles.anchors.add(std::move(item));
             handles.layoutItems({0.0f, 0.0f, 200.0f, 100.0f}, 200.0f);
             ASSERT_TRUE(handles.hoverAt(100.0f, 50.0f));
             handles.leftPress(false, {});
             // The two steps give distances from the press, not from each other. X ends at 25.00,
             // so the `dx` values that reach the effect add up to 12 + 13 and not to 12 + 25.
             handles.dragStep(12, 0, false);
             handles.dragStep(25, 0, false);
             handles.endDrag();
         },
         L"25.00"},
        {"the row, then the colour panel",
         [](ShownValueTest& t) {
             // The slider counts hundredths, so 12000 is 120.00. The colour is changed after it
             // from outside the row, and the row has to keep showing the number through that
             // second edit.
             t.row().startSlider->changeValue(12000);
             auto& colors = *System::Singleton<Component::EffectColorSettingComponent>::getInstance();
             colors.setTarget(t.object, &t.effect->color, false);
             colors.setColor(Media::ColorF{1.0f, 128 / 255.0f, 0.0f, 1.0f});
             colors.applyColor();
             ASSERT_EQ(t.effect->color.green, 128);
         },
         L"120.00"},
        {"an undo",
         [](ShownValueTest& t) {
             // The two changes are two undo steps, −7.00 and then 30.00. One undo goes back to the
             // first of them, not to the 0 before both.
             t.row().startSlider->changeValue(-700);
             t.row().startSlider->changeValue(3000);
             t.undo().undo();
         },
         L"-7.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value is written straight into the item, and dropping and setting the target again
        // makes the row from it. Each case thus starts from 0, whatever the case before left
        // behind.
        effect->x.points = {0};
        panel().setTarget(nullptr);
        panel().setTarget(object);
        c.change(*this);
        EXPECT_EQ(row().startSlider->valueText, c.shown);
        const auto [painted, alone] = sliderPictures();
        // The loop reads both pictures at the same coordinates, so their sizes have to match
        // first.
        ASSERT_EQ(painted.size(), alone.size());
        int differing = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                differing += painted.pixel(x, y) != alone.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// The colour row's values beside its swatch, after a colour typed into its field or set in
// the colour panel, are what the row shows painted anew: the old text does not stay under the
// new one.
TEST_F(ShownValueTest, TheColourValuesShowOnlyTheNewColour)
{
    struct Case {
        const char* what;
        std::function<void(ShownValueTest&, Component::EffectItemColorControl&)> change;
    };
    const Case cases[] = {
        {"typed into the field",
         [](ShownValueTest&, Component::EffectItemColorControl& row) {
             // Typing is played through the field's own callbacks in the order begin, change, end,
             // with the text in place before the change is reported.
             Control::ButtonInputControl& field = *row.hexField;
             field.beginCallback(field);
             field.valueText = L"ff8000";
             field.changeCallback(field);
             field.endCallback(field);
         }},
        {"set in the colour panel",
         [](ShownValueTest& t, Component::EffectItemColorControl&) {
             auto& colors = *System::Singleton<Component::EffectColorSettingComponent>::getInstance();
             colors.setTarget(t.object, &t.effect->color, false);
             colors.setColor(Media::ColorF{1.0f, 128 / 255.0f, 0.0f, 1.0f});
             colors.applyColor();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // White is restored for each case, since the first picture has to show a text other than
        // the one both cases end with.
        effect->color.red = effect->color.green = effect->color.blue = 0xff;
        panel().setTarget(nullptr);
        panel().setTarget(object);
        auto* colourRow =
            dynamic_cast<Component::EffectItemColorControl*>(panel().getBlocks().at(0)->rows.at(1).get());
        ASSERT_NE(colourRow, nullptr);
        const Window::WindowRect& box = colourRow->valuesText->fullRect;
        const QRect area(box.x, box.y, box.width, box.height);
        // Three pictures of one area are taken: before the change, after it and after a full
        // repaint. The last two have to match pixel for pixel. The first guards against a text
        // that never changed, for which that match would mean nothing.
        const QImage white = grab().copy(area);
        c.change(*this, *colourRow);
        // The hex digits ff, 80 and 00 are 255, 128 and 0, and 128 / 255 given as a float comes
        // back as 128, so both routes end in the same text.
        ASSERT_EQ(colourRow->valuesText->text, L"255,128,0");
        const QImage changed = grab().copy(area);
        panel().repaint();
        const QImage anew = grab().copy(area);
        EXPECT_NE(anew, white) << "the text changed on the screen";
        int differing = 0;
        for (int y = 0; y < anew.height(); ++y) {
            for (int x = 0; x < anew.width(); ++x) {
                differing += changed.pixel(x, y) != anew.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace setting_component_rows
