/*
 * Checks the edit menu's enable rules and commands by calling EditMenu directly, with no menu
 * built. Tests use fresh to switch to a new scene and build it from a short text, then set the
 * cursor, the range marks and the copy buffer by hand. After the call they read the view, the
 * scene text or the undo history. The fixture also listens to the range event and collects what it
 * hears in told, which shows whether a command announced a change. Most tests are tables run in a
 * loop, and each row sets its cursor anew before the call.
 */
#include "command/EditMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CommandHarness.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "project/EditService.h"

namespace {

using Menu::EditMenu;
using Rule = Menu::EditMenu::Rule;

class EditMenuCommandTest : public CommandTest::CommandHarness {
protected:
    EditMenuCommandTest()
    {
        // The lambda keeps this and writes to told, so the subscription must not outlive the
        // fixture. The destructor removes it under the same key, this, while told still exists.
        System::Singleton<Event::EventService>::getInstance()->selectRangeListeners.subscribe(this, [this](int start, int end) { told.emplace_back(start, end); });
    }
    ~EditMenuCommandTest() override { System::Singleton<Event::EventService>::getInstance()->selectRangeListeners.unsubscribe(this); }

    // A fresh scene, so that build finds it empty.
    void fresh(const std::string& text)
    {
        // The switch comes first because build fills the current scene. The id grows before use: a
        // test's first scene is 1, its second 2, so no row meets the objects of the row before.
        edit.setCurrentScene(++sceneId, false);
        build(text);
    }

    // Gives -1 without a focus object, a value no layer in these scenes has. The layer is enough
    // to tell objects apart because the Tab scenes put one object on each layer.
    std::int32_t focusLayer()
    {
        const auto& focus = scene().view.focusObject;
        return focus ? focus->layer : -1;
    }

    // Ranges heard from the event, oldest first, as start and end. A test that loops has to clear
    // it between rows, or the earlier ranges stay in the comparison.
    std::vector<std::pair<int, int>> told;
    std::int32_t sceneId = 0;
};

// Each rule over small scenes: the selection, the focus, the frame range, the
// copy buffer and the undo history at the moment the menu opens.
TEST_F(EditMenuCommandTest, RulesFollowTheScene)
{
    struct Case {
        const char* scene;
        std::int32_t cursor;
        // -1 is an unset end.
        std::pair<int, int> range;
        bool buffer;
        // Only the rules listed here are asked for the row; the others go unchecked.
        std::vector<std::pair<Rule, bool>> rules;
    };
    // The text gives layer, frames, a middle point after @, a group after g, and the sel and focus
    // marks. With g1 on one of two selected objects Ungroup is off, with g1 on both it is on. The
    // focus object is a target even with nothing selected, so a lone grouped focus object can be
    // ungrouped while TwoSelected stays off.
    const std::vector<Case> cases = {
        {"L0: 0-29", 10, {-1, -1}, false,
         {{Rule::Targets, false}, {Rule::Paste, false}, {Rule::Split, false}, {Rule::Trim, false},
          {Rule::Range, false}, {Rule::AddPoint, false}, {Rule::RemovePoint, false}, {Rule::TwoSelected, false},
          {Rule::Ungroup, false}, {Rule::Focus, false}, {Rule::Text, false}, {Rule::Undo, false},
          {Rule::Redo, false}}},
        {"L0: 0-29 focus", 10, {-1, -1}, true,
         {{Rule::Targets, true}, {Rule::Paste, true}, {Rule::Split, true}, {Rule::Trim, false}, {Rule::Range, false},
          {Rule::AddPoint, true}, {Rule::RemovePoint, false}, {Rule::TwoSelected, false}, {Rule::Ungroup, false},
          {Rule::Focus, true}}},
        // The split frame is the cursor: the object's first frame cannot be split.
        {"L0: 0-29 focus", 0, {5, 20}, false,
         {{Rule::Split, false}, {Rule::Trim, true}, {Rule::Range, true}}},
        // A range with one end unset does not count.
        {"L0: 0-29 focus", 0, {5, -1}, false, {{Rule::Trim, false}, {Rule::Range, false}}},
        {"L0: 0-29 @10 focus", 10, {-1, -1}, false, {{Rule::AddPoint, false}, {Rule::RemovePoint, true}}},
        {"L0: 0-29 g1 sel | L1: 0-29 sel", 5, {-1, -1}, false,
         {{Rule::Targets, true}, {Rule::TwoSelected, true}, {Rule::Ungroup, false}, {Rule::Focus, false}}},
        {"L0: 0-29 g1 sel | L1: 0-29 g1 sel", 5, {-1, -1}, false, {{Rule::Ungroup, true}}},
        {"L0: 0-29 g1 focus", 5, {-1, -1}, false, {{Rule::Ungroup, true}, {Rule::TwoSelected, false}}},
        {"L0: 0-29 focus | L1: 0-29 sel", 5, {-1, -1}, false, {{Rule::Ungroup, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        fresh(c.scene);
        scene().view.cursorFrame = c.cursor;
        scene().view.selectedFrameStart = c.range.first;
        scene().view.selectedFrameEnd = c.range.second;
        // The buffer belongs to edit, not to the scene, so it is emptied by hand; an object from
        // an earlier row could otherwise still be there.
        edit.copyBuffer.objects.clear();
        if (c.buffer) {
            // Paste needs only a buffer that is not empty, so the scene's own first object will
            // do.
            edit.copyBuffer.objects.push_back(objectAt(0, 0));
        }
        for (const auto& [rule, expected] : c.rules) {
            EXPECT_EQ(EditMenu::isEnabled(rule), expected) << "rule " << int(rule);
        }
    }
    edit.copyBuffer.objects.clear();
}

// Undo is possible right after an edit; redo only after an undo, and no more after the next edit.
TEST_F(EditMenuCommandTest, UndoAndRedoFollowTheHistory)
{
    fresh("L0: 0-29 sel | L1: 0-29 sel | L2: 0-29 sel");
    EXPECT_FALSE(EditMenu::isEnabled(Rule::Undo));
    // One command over three selected objects makes a single step, so one undo brings all three
    // back.
    Edit::EditCommand::deleteObject();
    EXPECT_TRUE(EditMenu::isEnabled(Rule::Undo));
    EXPECT_FALSE(EditMenu::isEnabled(Rule::Redo));
    {
        LogCapture log;
        EditMenu::undo();
        EXPECT_EQ(log.count("INFO|Undo::UndoService::undo|Undo: 3"), 1) << "three records in the step";
    }
    EXPECT_EQ(sceneText(), "L0: 0-29 | L1: 0-29 | L2: 0-29");
    EXPECT_TRUE(EditMenu::isEnabled(Rule::Redo));
    {
        LogCapture log;
        EditMenu::redo();
        EXPECT_EQ(log.count("INFO|Undo::UndoService::redo|Redo: 3"), 1);
    }
    EXPECT_EQ(sceneText(), "");
    // Brings the objects back and leaves a step to redo. createSection needs the object, and the
    // check after it needs an undone step that the edit can drop.
    EditMenu::undo();
    scene().view.cursorFrame = 10;
    Edit::EditCommand::createSection(objectAt(0, 0), 10);
    EXPECT_FALSE(EditMenu::isEnabled(Rule::Redo)) << "a new edit drops the undone steps";
    // Nothing left to redo: the command does nothing.
    const std::string before = sceneText();
    EditMenu::redo();
    EXPECT_EQ(sceneText(), before);
}

// Setting one mark past the other gives up the other: the end falls back to the last frame, the
// start to 0. With 10-50 and the cursor at 60, a new start gives 60-99; with 30-50 and the cursor
// at 20, a new end gives 0-20.
TEST_F(EditMenuCommandTest, RangeMarksFollowTheCursor)
{
    struct Case {
        const char* name;
        bool start;
        std::int32_t cursor;
        std::pair<int, int> range;
        std::pair<int, int> after;
        // Whether listeners hear the new range; a command that leaves both marks as they were
        // stays silent.
        bool tells;
    };
    // The scene's last frame is 99.
    const Case cases[] = {
        {"start before the end keeps the end", true, 20, {10, 50}, {20, 50}, true},
        {"start after the end takes the last frame", true, 60, {10, 50}, {60, 99}, true},
        {"start without a range", true, 20, {-1, -1}, {20, 99}, true},
        {"start past the last frame", true, 120, {-1, -1}, {99, 120}, true},
        {"start unchanged", true, 20, {20, 50}, {20, 50}, false},
        {"end after the start keeps the start", false, 40, {10, 50}, {10, 40}, true},
        {"end before the start takes 0", false, 20, {30, 50}, {0, 20}, true},
        {"end without a range", false, 40, {-1, -1}, {0, 40}, true},
        {"end unchanged", false, 40, {10, 40}, {10, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh("L0: 0-99");
        // Emptied after fresh, so that only what the command itself announces is compared.
        told.clear();
        scene().view.cursorFrame = c.cursor;
        scene().view.selectedFrameStart = c.range.first;
        scene().view.selectedFrameEnd = c.range.second;
        // With no range and the cursor at 120, the start would be 120 and the end the last frame,
        // 99. The pair comes out in order, as 99 to 120.
        c.start ? EditMenu::setRangeStart() : EditMenu::setRangeEnd();
        EXPECT_EQ(std::make_pair(scene().view.selectedFrameStart, scene().view.selectedFrameEnd), c.after);
        const std::vector<std::pair<int, int>> expected = c.tells ? std::vector<std::pair<int, int>>{c.after}
                                                                  : std::vector<std::pair<int, int>>();
        EXPECT_EQ(told, expected);
    }

    // Clearing tells once, and only when a range was set.
    told.clear();
    // The last row left 10-40 in the view, so the first call has a range to clear. The second
    // finds both marks at -1.
    EditMenu::clearRange();
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{-1, -1}}));
    EditMenu::clearRange();
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(EditMenuCommandTest, CursorMovesToTheRangeEndsOrTheSceneEnds)
{
    struct Case {
        std::pair<int, int> range;
        std::int32_t start;
        std::int32_t end;
    };
    // With 10 and -1 the range does not count, and the cursor goes to 0 and 99 just as with no
    // range at all.
    const Case cases[] = {{{10, 40}, 10, 40}, {{-1, -1}, 0, 99}, {{10, -1}, 0, 99}};
    for (const Case& c : cases) {
        fresh("L0: 0-99");
        // Frame 50 is no row's target, so a move that did nothing would show.
        scene().view.cursorFrame = 50;
        scene().view.selectedFrameStart = c.range.first;
        scene().view.selectedFrameEnd = c.range.second;
        EditMenu::moveToRangeStart();
        EXPECT_EQ(scene().view.cursorFrame, c.start);
        EditMenu::moveToRangeEnd();
        EXPECT_EQ(scene().view.cursorFrame, c.end);
    }
}

// Each call takes the next object down the layers that covers the cursor and wraps to the top
// after the last. With objects on layers 0, 2 and 5, the fourth call is back on 0.
TEST_F(EditMenuCommandTest, TabWalksTheObjectsUnderTheCursor)
{
    struct Case {
        const char* scene;
        std::int32_t cursor;
        // Expected layer after each call, so its length is also the number of calls; -1 means no
        // object took the focus.
        std::vector<std::int32_t> layers;
    };
    const Case cases[] = {
        {"L0: 0-29 | L2: 0-29 | L5: 0-29", 10, {0, 2, 5, 0}},
        // Layer 1's object does not cover the cursor.
        {"L0: 0-29 | L1: 40-49 | L2: 5-15", 10, {0, 2, 0}},
        // A focus object away from the cursor: the search starts at the top.
        {"L0: 0-29 | L3: 50-59 focus | L4: 0-29", 10, {0, 4, 0}},
        // One object only: it keeps the focus.
        {"L1: 0-29", 10, {1, 1}},
        {"L1: 0-29", 40, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        fresh(c.scene);
        scene().view.cursorFrame = c.cursor;
        std::vector<std::int32_t> seen;
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            EditMenu::focusObjectAtCursor();
            seen.push_back(focusLayer());
        }
        EXPECT_EQ(seen, c.layers);
        EXPECT_EQ(scene().view.cursorFrame, c.cursor) << "the cursor stays";
        EXPECT_TRUE(scene().view.selection.objects.empty()) << "the selection stays";
    }
}

// A step moves the focus to the neighbour on the same layer and the cursor to that neighbour's
// first frame. At either end of the layer, or with no focus object, both stay as they were.
TEST_F(EditMenuCommandTest, NextAndPreviousObjectStepAlongTheLayer)
{
    struct Case {
        const char* scene;
        bool next;
        std::int32_t focusStart;
        std::int32_t cursor;
    };
    const Case cases[] = {
        {"L0: 0-9, 20-29 focus, 40-49", true, 40, 40},
        {"L0: 0-9, 20-29 focus, 40-49", false, 0, 0},
        {"L0: 0-9, 20-29, 40-49 focus", true, 40, 5},
        {"L0: 0-9 focus, 20-29", false, 0, 5},
        {"L0: 0-9, 20-29", true, -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        fresh(c.scene);
        scene().view.cursorFrame = 5;
        c.next ? EditMenu::focusNextObject() : EditMenu::focusPreviousObject();
        const auto& focus = scene().view.focusObject;
        EXPECT_EQ(focus ? focus->frame.start : -1, c.focusStart);
        EXPECT_EQ(scene().view.cursorFrame, c.cursor);
    }
}

// A setting ending in f counts frames, a plain number seconds. 30 seconds are 30 * 30000 / 1001 =
// 899 frames, so C goes from 100 to 999, also the last frame; D would go back 1798 frames and
// stops at 0.
TEST_F(EditMenuCommandTest, CustomStepsMoveByTheirSettings)
{
    fresh("L0: 0-999");
    // Set after fresh, because the rate belongs to the scene that fresh has just made.
    scene().videoRate = 30000;
    scene().videoScale = 1001;
    struct Case {
        int letter;
        std::int32_t direction;
        std::int32_t after;
    };
    // A "5f", B "1" (one second: 30000 / 1001 frames, truncated), C "30", D "60".
    const Case cases[] = {{0, 1, 105}, {0, -1, 95}, {1, 1, 129}, {1, -1, 71}, {2, 1, 999}, {3, -1, 0}};
    for (const Case& c : cases) {
        scene().view.cursorFrame = 100;
        EditMenu::moveCustomFrame(c.letter, c.direction);
        EXPECT_EQ(scene().view.cursorFrame, c.after) << "letter " << c.letter << " direction " << c.direction;
    }
}

// Show/hide and lock follow the first target's first effect; rename needs one target.
TEST_F(EditMenuCommandTest, TogglesFollowTheFirstTarget)
{
    fresh("L0: 0-9 sel | L1: 0-9 sel");
    const auto first = objectAt(0, 0);
    const auto second = objectAt(1, 0);
    // Puts the two out of step: the first is shown, the second hidden. The toggle turns the first
    // one's state over and gives the result to both, so the second stays hidden instead of
    // flipping.
    second->effects.list.front()->disable = true;
    EditMenu::toggleTargetsEnable();
    EXPECT_TRUE(first->effects.list.front()->disable);
    EXPECT_TRUE(second->effects.list.front()->disable);
    EditMenu::toggleTargetsEnable();
    EXPECT_FALSE(first->effects.list.front()->disable);
    EXPECT_FALSE(second->effects.list.front()->disable);

    // Here the first is locked and the second is not, so both end unlocked.
    first->effects.list.front()->lock = true;
    EditMenu::toggleTargetsLock();
    EXPECT_FALSE(first->effects.list.front()->lock);
    EXPECT_FALSE(second->effects.list.front()->lock);

    // Two targets: no rename dialog (none is answered here), nothing changes.
    const std::size_t steps = history().steps.size();
    EditMenu::renameTarget();
    EXPECT_EQ(history().steps.size(), steps);
}

}  // namespace
