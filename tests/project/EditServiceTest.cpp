/*
 * Drives the edit service through its public calls and checks the scene's state together with what
 * the listeners hear: cursor moves, scene switches, selection, focus, layer names and settings.
 * EditServiceTest swaps in its own hooks, answers input questions from FakeInput and writes
 * notices as strings into one list, so a single comparison covers which notices came, how often
 * and in what order. Most behaviour is laid out as tables of cases run on one scene, so a round
 * either resets what it depends on or deliberately builds on the round before. The lifecycle tests
 * build the services by hand, because hooks and settings must be ready before the edit service is
 * constructed.
 */
#include "project/EditService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EditFixture.h"
#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "project/Group.h"
#include "project/ProjectHooks.h"
#include "InstallFolder.h"

namespace {

namespace fs = std::filesystem;

// The window's input state as the hooks show it; a registration takes the
// place of the previous target, as the real input state holds one.
struct FakeInput {
    // The hooks capture this object's address and read its fields at each call. A test can
    // therefore change a field at any time without installing again, but the object must stay
    // where it is while the hooks are in use.
    void install(Edit::ProjectHooks& hooks)
    {
        hooks.isCtrlDown = [this] { return ctrl; };
        hooks.dragStarted = [this] { return drag; };
        hooks.wasDoubleClick = [this] { return doubleClick; };
        hooks.hasKeyboardFocus = [this] { return keyboardFocus; };
        hooks.releaseTargetCode = [this] { return targetCode; };
        // Keeps the full list of registrations for the checks and also updates targetCode, so code
        // that asks for the target afterwards sees the one just registered.
        hooks.setReleaseTarget = [this](void* control, std::int32_t code) {
            registered.emplace_back(control, code);
            targetCode = code;
        };
    }

    bool ctrl = false;
    bool drag = false;
    bool doubleClick = false;
    bool keyboardFocus = false;
    // Empty while nothing waits for a release.
    std::optional<std::int32_t> targetCode;
    std::vector<std::pair<void*, std::int32_t>> registered;
};

class EditServiceTest : public Fixture::EditTest {
public:
    // The base fixture has already built the edit service by now, so these hooks and listeners
    // miss everything its construction does. The construction is checked in the lifecycle tests
    // instead.
    EditServiceTest()
    {
        input.install(*hooks);
        auto& list = *events.getInstance();
        list.selectionListeners.subscribe(this, [this] { notices.push_back("selection"); });
        list.cursorFrameListeners.subscribe(this, [this](int frame) {
            notices.push_back("frame:" + std::to_string(frame));
        });
        list.focusObjectListeners.subscribe(this, [this](const std::shared_ptr<Edit::Object>& object) {
            notices.push_back("focus:" + nameOf(object));
        });
    }
    // The listeners write into notices, which is destroyed before the base fixture's services are.
    // Leaving the lists here keeps a late notice from reaching a dead member; all three
    // subscriptions use this as owner, so one call removes them.
    ~EditServiceTest() override { events.getInstance()->removeListeners(this); }

    std::shared_ptr<Edit::Object> named(const std::string& name, std::int32_t layer, std::int32_t start,
                                        std::int32_t end)
    {
        auto object = addObject(layer, start, end);
        // The key is the bare address and does not keep the object alive.
        names[object.get()] = name;
        return object;
    }

    // Gives "none" for no object and "?" for one that named() did not make, so an unexpected
    // object shows up in a failed comparison.
    std::string nameOf(const std::shared_ptr<Edit::Object>& object)
    {
        if (!object) {
            return "none";
        }
        const auto found = names.find(object.get());
        return found == names.end() ? "?" : found->second;
    }

    // The selected objects by name, in selection order.
    std::string selected()
    {
        std::string text;
        for (const auto& object : scene().view.selection.objects) {
            text += (text.empty() ? "" : " ") + nameOf(object);
        }
        return text;
    }

    System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};
    FakeInput input;
    std::vector<std::string> notices;
    std::map<const Edit::Object*, std::string> names;
    // Only the address is used, as the control handed to the click calls.
    int control = 0;
};

// The frame rate is rate / scale, so 30000 and 1001 stand for about 29.97 frames per second. The
// direction is 1 for forward and -1 for backward.
struct MoveCase {
    const wchar_t* text;
    std::int32_t rate;
    std::int32_t scale;
    std::int32_t from;
    std::int32_t direction;
    // Empty: nothing happens, no listener hears anything.
    std::optional<std::int32_t> cursor;
};

// A number ending in a small "f" is a count of frames; a plain number is seconds, with decimals
// allowed, and is multiplied by the frame rate. Anything else, such as a sign, a space, an
// exponent or a point without digits on both sides, is no amount and leaves the cursor alone.
TEST_F(EditServiceTest, MoveCursorByTextReadsFramesOrSecondsAndStopsAtTheBounds)
{
    constexpr std::int32_t last = 3000;
    // Fractions of a frame are cut off the distance, not the target. At 30000/1001, "1.5" is
    // 44.955 frames and counts as 44, which gives 144 forward and 56 backward from 100; cutting
    // the target would give 55. The largest 32-bit amount is still valid and stops at a bound, so
    // adding it to the cursor must not wrap. One more is refused, and so is "100000000" at 30
    // frames per second, as its 3000000000 frames do not fit.
    const MoveCase cases[] = {
        {L"5f", 30, 1, 100, 1, 105},
        {L"5f", 30, 1, 100, -1, 95},
        {L"0005f", 30, 1, 100, 1, 105},
        {L"1", 30, 1, 100, 1, 130},
        {L"1", 30000, 1001, 100, 1, 129},
        {L"1.5", 30000, 1001, 100, 1, 144},
        {L"1.5", 30000, 1001, 100, -1, 56},
        {L"30", 30, 1, 100, 1, 1000},
        {L"15", 24, 1, 0, 1, 360},
        // 0.29 × 100 is just below 29 in binary; the small bias lands it on 29.
        {L"0.29", 100, 1, 0, 1, 29},
        {L"1.15", 100, 1, 0, 1, 115},
        {L"0.5", 25, 1, 0, 1, 12},
        {L"0f", 30, 1, 100, 1, 100},
        // Past the ends the cursor stops at the scene's bounds.
        {L"5f", 30, 1, 3, -1, 0},
        {L"60", 30, 1, 2000, 1, last},
        {L"2147483647f", 30, 1, 100, 1, last},
        {L"2147483647f", 30, 1, 100, -1, 0},
        // No amount.
        {L"f", 30, 1, 100, 1, std::nullopt},
        {L".5", 30, 1, 100, 1, std::nullopt},
        {L"1.5f", 30, 1, 100, 1, std::nullopt},
        {L"5 f", 30, 1, 100, 1, std::nullopt},
        {L"", 30, 1, 100, 1, std::nullopt},
        {L"1.", 30, 1, 100, 1, std::nullopt},
        {L"-5f", 30, 1, 100, 1, std::nullopt},
        {L"5F", 30, 1, 100, 1, std::nullopt},
        {L" 5f", 30, 1, 100, 1, std::nullopt},
        {L"1e3", 30, 1, 100, 1, std::nullopt},
        // Amounts that do not fit.
        {L"2147483648f", 30, 1, 100, 1, std::nullopt},
        {L"99999999999999999999f", 30, 1, 100, 1, std::nullopt},
        {L"100000000", 30, 1, 100, 1, std::nullopt},
        {L"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         L"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         L"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         L"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
         30, 1, 100, 1, std::nullopt},
    };
    // The scene has no objects, so its end is set by hand to give the upper bound.
    scene().layers.lastFrame = last;
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.text) + " rate " + std::to_string(c.rate) + "/" + std::to_string(c.scale)
                     + " from " + std::to_string(c.from) + " direction " + std::to_string(c.direction));
        scene().videoRate = c.rate;
        scene().videoScale = c.scale;
        // Written straight into the view, so the start position does not depend on the call under
        // test.
        scene().view.cursorFrame = c.from;
        notices.clear();
        edit.moveCursorFrameByText(c.text, c.direction);
        EXPECT_EQ(scene().view.cursorFrame, c.cursor.value_or(c.from));
        // A refused text is silent, but a valid move always sends its notice, even when the cursor
        // stays put: "0f" from 100 expects "frame:100".
        const std::vector<std::string> heard =
            c.cursor ? std::vector<std::string>{"frame:" + std::to_string(*c.cursor)} : std::vector<std::string>{};
        EXPECT_EQ(notices, heard);
    }
}

TEST_F(EditServiceTest, CustomMoveDefaultsAreFiveFramesAndOneThirtySixtySeconds)
{
    // Far enough away that no move is stopped: the longest is 60 seconds at 30 frames, 1800, and
    // ends at 6800.
    scene().layers.lastFrame = 10000;
    scene().videoRate = 30;
    scene().videoScale = 1;
    const std::pair<std::wstring, std::int32_t> moves[] = {
        {edit.settings.customMoveFrameA, 5},
        {edit.settings.customMoveFrameB, 30},
        {edit.settings.customMoveFrameC, 900},
        {edit.settings.customMoveFrameD, 1800},
    };
    for (const auto& [text, frames] : moves) {
        scene().view.cursorFrame = 5000;
        edit.moveCursorFrameByText(text, 1);
        EXPECT_EQ(scene().view.cursorFrame, 5000 + frames) << System::wideToUtf8(text);
    }
}

// Each scene owns its undo history, so a switch must also point the undo service at the new
// scene's history. The checks compare addresses, which tells the histories apart even when both
// are empty.
TEST_F(EditServiceTest, SceneSwitchDropsSceneRendersCreatesTheSceneAndSwitchesUndo)
{
    std::vector<std::string> calls;
    // Both hooks write to one list because the order counts: the wait for the preload has to come
    // before the caches are removed.
    hooks->waitPreloadIdle = [&calls] { calls.push_back("wait"); };
    hooks->removeSceneCaches = [&calls] { calls.push_back("remove"); };
    auto& project = edit.project;
    const auto root = edit.getCurrentScene();
    ASSERT_EQ(root->id, 0);
    EXPECT_EQ(undo.getHistory(), &root->undoHistory);
    ASSERT_EQ(project.findScene(5), nullptr);

    {
        // The inner block ends the section, so the checks below see the state after it has closed.
        auto section = edit.beginUpdateSection();
        edit.setCurrentScene(5, true);
    }
    const auto created = project.findScene(5);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(edit.getCurrentScene(), created);
    // Objects are counted over the entries because a new scene may have layer entries and still be
    // empty.
    std::size_t objectCount = 0;
    for (const auto& entry : created->layers.entries) {
        objectCount += entry->objects.size();
    }
    EXPECT_EQ(objectCount, 0u);
    EXPECT_EQ(project.displaySceneId, 5);
    EXPECT_EQ(undo.getHistory(), &created->undoHistory);
    // The newest scene stands in front. The second argument decides whether a switch is recorded,
    // so after the silent return to scene 0 the front is still 5.
    EXPECT_EQ(project.sceneHistory, (std::deque<std::int32_t>{5, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"wait", "remove"}));

    // Back without recording: the history stays, the caches go again.
    calls.clear();
    {
        auto section = edit.beginUpdateSection();
        edit.setCurrentScene(0, false);
    }
    EXPECT_EQ(edit.getCurrentScene(), root);
    EXPECT_EQ(project.displaySceneId, 0);
    EXPECT_EQ(undo.getHistory(), &root->undoHistory);
    EXPECT_EQ(project.sceneHistory, (std::deque<std::int32_t>{5, 0}));
    // Leaving scene 5 does not discard it; the same instance is found again.
    EXPECT_EQ(project.findScene(5), created);
    EXPECT_EQ(calls, (std::vector<std::string>{"wait", "remove"}));
}

// The result tells whether the call went through, and the second argument whether listeners hear
// of it. An object that is already selected gives false and no notice, even when one was asked
// for.
TEST_F(EditServiceTest, SelectObjectAnswersAndNotifies)
{
    const auto a = named("a", 0, 0, 9);
    const auto b = named("b", 3, 0, 9);
    const auto locked = named("locked", 1, 0, 9);
    scene().layers.entries[1]->layer->lock = true;
    b->effects.controlObject = true;
    // A leftover from an earlier press; a new selection has to drop it.
    scene().view.selection.pendingObject = a;

    EXPECT_TRUE(edit.selectObject(a, true));
    EXPECT_TRUE(scene().view.selection.pendingObject.expired());
    EXPECT_EQ(notices, std::vector<std::string>{"selection"});
    EXPECT_FALSE(scene().view.selection.hasControlObject);

    notices.clear();
    EXPECT_FALSE(edit.selectObject(a, true));
    EXPECT_TRUE(notices.empty());

    // A locked layer adds nothing, yet answers and notifies as a selection would.
    EXPECT_TRUE(edit.selectObject(locked, true));
    EXPECT_FALSE(locked->selected);
    EXPECT_EQ(notices, std::vector<std::string>{"selection"});

    notices.clear();
    EXPECT_TRUE(edit.selectObject(b, false));
    EXPECT_TRUE(notices.empty());
    // The locked object is missing although its call answered true.
    EXPECT_EQ(selected(), "a b");
    EXPECT_TRUE(b->selected);
    // Selecting b, whose control flag was set above, raises the summary flag; a alone had left it
    // down.
    EXPECT_TRUE(scene().view.selection.hasControlObject);
    // The highest layer among the selected objects: a is on 0 and b on 3.
    EXPECT_EQ(scene().view.selection.maxLayer, 3);
}

TEST_F(EditServiceTest, ClearSelectionResetsTheSummaryAndLeavesAnEmptyOneAlone)
{
    // Nothing is selected yet, so there is no notice even though the argument asks for one.
    edit.clearSelection(true);
    EXPECT_TRUE(notices.empty());

    const auto a = named("a", 0, 0, 9);
    const auto b = named("b", 4, 0, 9);
    b->effects.controlObject = true;
    edit.selectObject(a, false);
    edit.selectObject(b, false);
    scene().view.selection.pendingObject = a;

    edit.clearSelection(false);
    EXPECT_TRUE(notices.empty());
    const auto& selection = scene().view.selection;
    EXPECT_TRUE(selection.objects.empty());
    // An object carries its own flag besides its place in the list, and clearing must undo both or
    // the two disagree.
    EXPECT_FALSE(a->selected);
    EXPECT_FALSE(b->selected);
    EXPECT_FALSE(selection.hasControlObject);
    EXPECT_EQ(selection.maxLayer, 0);
    EXPECT_TRUE(selection.pendingObject.expired());

    edit.selectObject(a, false);
    edit.clearSelection(true);
    EXPECT_EQ(notices, std::vector<std::string>{"selection"});
}

TEST_F(EditServiceTest, PendingDeselectOnlyForACtrlPressOnASelectedObjectThatIsNoDoubleClick)
{
    const auto a = named("a", 0, 0, 9);
    const auto b = named("b", 1, 0, 9);
    // This one selection serves all rounds: a is the selected object and b the unselected one.
    edit.selectObject(a, false);
    struct Case {
        bool selectedObject;
        bool ctrl;
        bool doubleClick;
        bool remembered;
    };
    const Case cases[] = {
        {true, true, false, true},   {true, false, false, false}, {true, true, true, false},
        {false, true, false, false}, {false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selectedObject << " ctrl " << c.ctrl << " double "
                                        << c.doubleClick);
        // Without the reset, the object remembered in the first round would still be there in the
        // second, where nothing may be remembered.
        scene().view.selection.pendingObject.reset();
        input.ctrl = c.ctrl;
        input.doubleClick = c.doubleClick;
        const auto& object = c.selectedObject ? a : b;
        edit.setPendingDeselectObject(object);
        EXPECT_EQ(scene().view.selection.pendingObject.lock(), c.remembered ? object : nullptr);
    }
}

// The click works in two steps. With ctrl down, the pending object is deselected unless a drag is
// on; then the click stops if no target waits, after registering 0x11, or if 0x11 already waits.
// Any other target lets it go on to the second step, which clears the selection. There a focused
// widget puts the clear off, registering 0x10000 if no target waits and doing nothing more if
// 0x10000 already does.
TEST_F(EditServiceTest, ClickClearSelectionFollowsCtrlDragFocusAndTheReleaseTarget)
{
    struct Case {
        const char* name;
        bool ctrl;
        bool drag;
        bool keyboardFocus;
        std::optional<std::int32_t> target;
        std::string selectedAfter;
        int notified;
        std::optional<std::int32_t> registered;
    };
    // The row with two notices runs through both steps: ctrl takes a out, the first notice, and as
    // 0x10000 waits instead of 0x11 and no widget has the focus, the clear removes b, the second.
    // With ctrl, a drag and target 0x20 the first step changes nothing, so only the clear is
    // heard.
    const Case cases[] = {
        {"plain click clears", false, false, false, std::nullopt, "", 1, std::nullopt},
        {"a focused widget defers the clear", false, false, true, std::nullopt, "a b", 0, 0x10000},
        {"a deferred clear is not registered twice", false, false, true, 0x10000, "a b", 0, std::nullopt},
        {"another target with a focused widget clears", false, false, true, 0x11, "", 1, std::nullopt},
        {"ctrl takes the pending object out and waits for the release", true, false, false, std::nullopt, "b", 1,
         0x11},
        {"ctrl during a drag keeps the pending object", true, true, false, std::nullopt, "a b", 0, 0x11},
        {"ctrl with a waiting ctrl target stops", true, false, false, 0x11, "b", 1, std::nullopt},
        {"ctrl with another target goes on to clear", true, false, false, 0x10000, "", 2, std::nullopt},
        {"ctrl drag with another target and a focused widget clears", true, true, true, 0x20, "", 1, std::nullopt},
        {"ctrl with the focus target and a focused widget keeps", true, false, true, 0x10000, "b", 1,
         std::nullopt},
    };
    const auto a = named("a", 0, 0, 9);
    const auto b = named("b", 1, 0, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rounds leave different selections behind, so each starts from none and selects a and b
        // anew, without notices.
        edit.clearSelection(false);
        edit.selectObject(a, false);
        edit.selectObject(b, false);
        // Set after the selection is rebuilt, because clearSelection empties it.
        scene().view.selection.pendingObject = a;
        input.ctrl = c.ctrl;
        input.drag = c.drag;
        input.keyboardFocus = c.keyboardFocus;
        // Assigned directly instead of through the hook, so the starting target does not count as
        // a registration.
        input.targetCode = c.target;
        input.registered.clear();
        notices.clear();

        edit.clickClearSelection(&control);

        EXPECT_EQ(selected(), c.selectedAfter);
        // The search works because the names are single letters. It holds the object's own flag
        // against the selection list.
        EXPECT_EQ(a->selected, c.selectedAfter.find('a') != std::string::npos);
        // Builds the expected list from the count: 2 gives "selection" twice, 0 gives an empty
        // list.
        EXPECT_EQ(notices, std::vector<std::string>(std::size_t(c.notified), "selection"));
        if (c.registered) {
            ASSERT_EQ(input.registered.size(), 1u);
            EXPECT_EQ(input.registered[0].first, &control);
            EXPECT_EQ(input.registered[0].second, *c.registered);
        } else {
            EXPECT_TRUE(input.registered.empty());
        }
    }

    // Nothing selected: nothing to clear, nothing to wait for.
    edit.clearSelection(false);
    input = FakeInput{};
    input.install(*hooks);
    // With a selection, ctrl and no waiting target would register 0x11, so the empty list below
    // shows that the click ends before that step.
    input.ctrl = true;
    notices.clear();
    edit.clickClearSelection(&control);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(input.registered.empty());
}

// A click that changes the selection sends one notice and registers 0x11 if no target waits yet.
// Ctrl itself is up throughout this test, so the registration does not depend on it.
TEST_F(EditServiceTest, ClickSelectionSelectsNotifiesAndWaitsForCtrl)
{
    const auto a = named("a", 0, 0, 9);
    const auto b = named("b", 1, 0, 9);
    const auto c = named("c", 2, 20, 29);
    const auto d = named("d", 3, 0, 9);
    // The group joins b and c across two layers and separate frame ranges, so neither place nor
    // time can explain their being selected together.
    auto group = std::make_shared<Edit::Group>();
    b->setGroup(group);
    c->setGroup(group);

    edit.selectObjectByClick(&control, a, false);
    EXPECT_EQ(selected(), "a");
    EXPECT_EQ(notices, std::vector<std::string>{"selection"});
    ASSERT_EQ(input.registered.size(), 1u);
    EXPECT_EQ(input.registered[0], (std::pair<void*, std::int32_t>{&control, 0x11}));

    // Already selected: stops before the input state.
    notices.clear();
    input.registered.clear();
    // A target left from the first click would itself prevent a registration, and the empty list
    // below would then prove nothing.
    input.targetCode.reset();
    edit.selectObjectByClick(&control, a, false);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(input.registered.empty());

    // The whole group comes with one member; a registered target stays.
    input.targetCode = 0x10000;
    edit.selectObjectByClick(&control, b, true);
    EXPECT_TRUE(b->selected);
    EXPECT_TRUE(c->selected);
    // One notice for the whole group, not one for each member.
    EXPECT_EQ(notices, std::vector<std::string>{"selection"});
    EXPECT_TRUE(input.registered.empty());

    notices.clear();
    // c came in with b, so this click finds it selected and stays silent.
    edit.selectObjectByClick(&control, c, true);
    EXPECT_TRUE(notices.empty());

    // Without a group the whole-group form selects the object alone.
    input.targetCode.reset();
    edit.selectObjectByClick(&control, d, true);
    EXPECT_TRUE(d->selected);
    EXPECT_EQ(notices, std::vector<std::string>{"selection"});
    // The list was last emptied before the second click on a, so the one entry comes from this
    // click.
    EXPECT_EQ(input.registered.size(), 1u);
}

TEST_F(EditServiceTest, FocusObjectSectionShowsTheSectionStart)
{
    const auto focus = named("focus", 0, 100, 150);
    // Offsets count from the object's start, so the sections begin at frames 100, 110 and 120.
    focus->frame.sectionOffsets = {10, 20};
    const auto other = named("other", 1, 100, 150);
    scene().view.focusObject = focus;
    std::vector<std::int32_t> shown;
    // The panel already shows index 7, so asking for 7 does nothing. The number lies past the last
    // section on purpose: index 9 still shows frame 150, so it is the match that stops 7, not its
    // size.
    std::int32_t panelIndex = 7;
    hooks->shownSectionIndex = [&panelIndex] { return panelIndex; };
    hooks->showSectionAt = [&shown](std::int32_t frame) { shown.push_back(frame); };

    struct Case {
        std::shared_ptr<Edit::Object> object;
        std::int32_t index;
        std::optional<std::int32_t> frame;
    };
    // Index 0 and -5 give the start, 1 and 2 add their offset, and 3 or more give the object's end
    // at 150. Index -1 shows nothing, nor does an object without the focus, nor no object at all.
    const Case cases[] = {
        {focus, 0, 100}, {focus, -5, 100}, {focus, 1, 110}, {focus, 2, 120}, {focus, 3, 150},
        {focus, 9, 150}, {focus, -1, std::nullopt}, {focus, 7, std::nullopt}, {other, 1, std::nullopt},
        {nullptr, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.object) + " section " + std::to_string(c.index));
        shown.clear();
        edit.selectFocusObjectSection(c.object, c.index);
        EXPECT_EQ(shown, c.frame ? std::vector<std::int32_t>{*c.frame} : std::vector<std::int32_t>{});
    }
}

TEST_F(EditServiceTest, CursorFrameClampsNotifiesAndTakesTheFocusAlongItsLayer)
{
    const auto first = named("first", 0, 0, 9);
    const auto second = named("second", 0, 10, 19);
    const auto third = named("third", 0, 30, 49);
    // Covers every frame, but on layer 1. The focus never goes to it, which shows that following
    // stays on the focused object's layer; it also puts the scene's end at 60.
    named("other", 1, 0, 60);
    ASSERT_EQ(scene().layers.lastFrame, 60);
    edit.setFocusObject(first);
    EXPECT_EQ(notices, std::vector<std::string>{"focus:first"});

    struct Case {
        const char* name;
        std::int32_t frame;
        bool follow;
        std::vector<std::string> heard;
        std::string focusAfter;
    };
    // The rounds build on each other, as the focus carries over: "back again" needs second to hold
    // it. The frame notice comes before the focus notice. Frame 25 lies in the gap between 19 and
    // 30, so the focus stays. The last two rounds use the same frame 35: the cursor does not move
    // in the second, yet its notice is sent and the focus now follows.
    const std::vector<Case> cases = {
        {"inside the focus", 5, true, {"frame:5"}, "first"},
        {"onto the next object of the layer", 15, true, {"frame:15", "focus:second"}, "second"},
        {"back again", 9, true, {"frame:9", "focus:first"}, "first"},
        {"a gap keeps the focus", 25, true, {"frame:25"}, "first"},
        {"clamped to the end", 500, true, {"frame:60"}, "first"},
        {"clamped to the start", -8, true, {"frame:0"}, "first"},
        {"switched off", 35, false, {"frame:35"}, "first"},
        {"on again", 35, true, {"frame:35", "focus:third"}, "third"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit.settings.moveFrameFollowFocusObject = c.follow ? 1 : 0;
        notices.clear();
        edit.setCursorFrame(c.frame);
        EXPECT_EQ(notices, c.heard);
        EXPECT_EQ(nameOf(scene().view.focusObject), c.focusAfter);
    }
    EXPECT_EQ(scene().view.cursorFrame, 35);

    notices.clear();
    // third has held the focus since the last round, so setting it again is silent.
    edit.setFocusObject(third);
    EXPECT_TRUE(notices.empty());
    edit.setFocusObject(nullptr);
    EXPECT_EQ(notices, std::vector<std::string>{"focus:none"});
    // first covers frame 5 and following is on, but with no focus there is no layer to follow, so
    // none is taken.
    edit.setCursorFrame(5);
    EXPECT_EQ(nameOf(scene().view.focusObject), "none");
}

TEST_F(EditServiceTest, LayerNameIsItsOwnOrLayerWithTheNumberFromOne)
{
    // An object on layer 2 makes the entries below it exist as well, so layer 1 can be given a
    // name.
    named("a", 2, 0, 9);
    scene().layers.entries[1]->layer->name = L"背景";
    EXPECT_EQ(edit.getLayerName(0), L"Layer1");
    EXPECT_EQ(edit.getLayerName(1), L"背景");
    EXPECT_EQ(edit.getLayerName(2), L"Layer3");
    // An index past the existing entries still gets a name: 99 becomes "Layer100".
    EXPECT_EQ(edit.getLayerName(99), L"Layer100");
}

// Without the fixture: the hooks must be in place before the service exists.
TEST(EditServiceLifecycle, ConstructionBeginsAnEditOnSceneZeroAndLeavesTheListsAtExit)
{
    System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};
    std::vector<std::string> calls;
    hooks->stopPlayer = [&calls](std::int32_t flag) { calls.push_back("stop:" + std::to_string(flag)); };
    hooks->waitPreloadIdle = [&calls] { calls.push_back("wait"); };
    hooks->removeSceneCaches = [&calls] { calls.push_back("remove"); };
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    auto& list = *events.getInstance();
    // The counter is global and may have been raised by other tests, so only the difference is
    // checked.
    const std::uint64_t before = Edit::editCounter;
    {
        // The inner block ends the edit service while the event and undo services live on, so the
        // lists can be checked afterwards.
        System::Singleton<Edit::EditService> holder;
        auto& edit = *holder.getInstance();
        EXPECT_EQ(Edit::editCounter, before + 1);
        // Beginning an edit first stops the player, then waits and removes the caches in the same
        // order as a scene switch.
        EXPECT_EQ(calls, (std::vector<std::string>{"stop:0", "wait", "remove"}));
        ASSERT_NE(edit.getCurrentScene(), nullptr);
        EXPECT_EQ(edit.getCurrentScene()->id, 0);
        EXPECT_EQ(edit.project.findScene(0), edit.getCurrentScene());
        EXPECT_EQ(undo.getInstance()->getHistory(), &edit.getCurrentScene()->undoHistory);
        EXPECT_EQ(edit.projectHistory.limit, 100);
        EXPECT_EQ(edit.backupHistory.limit, 100);
        ASSERT_EQ(list.startupListeners.size(), 1u);
        ASSERT_EQ(list.exitListeners.size(), 1u);
        EXPECT_EQ(list.startupListeners.ownerAt(0), &edit);
        EXPECT_EQ(list.exitListeners.ownerAt(0), &edit);
        // Construction may not leave an update section open on this thread.
        EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0);
    }
    EXPECT_EQ(list.startupListeners.size(), 0u);
    EXPECT_EQ(list.exitListeners.size(), 0u);
    // The history belonged to a scene of the service that has just gone, so the undo service must
    // no longer point to it.
    EXPECT_EQ(undo.getInstance()->getHistory(), nullptr);
}

// The "Edit" section comes from the user settings store and goes back to it;
// the layer word goes through the language's short names.
TEST(EditServiceLifecycle, SettingsLoadFromTheStoreAndTheLayerWordIsTranslated)
{
    TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
    const fs::path languages(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
    fs::create_directories(languages);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // translate service reads it.
    std::ofstream(languages / "Test.vnl2") << "[Name]\nLayer=レイヤー\n";
    {
        System::Singleton<Setting::SettingService> settings;
        auto* store = Setting::getUserSettingStore();
        ASSERT_NE(store, nullptr);
        // Names the language file written above without its extension; it has to be set before the
        // translate service starts.
        store->getValue("Translate", "Language").text = "Test";
        store->getValue("Edit", "MoveFrameFollowFocusObject").text = "0";
        store->getValue("Edit", "HistoryFileMax").text = "-3";
        store->getValue("Edit", "CustomMoveFrameA").text = "12f";
        store->getValue("Edit", "OutputCompleteSoundFile").text = "終了.wav";
        System::Singleton<Translate::TranslateService> translate;
        ASSERT_TRUE(Translate::TranslateService::isActive());
        System::Singleton<Event::EventService> events;
        System::Singleton<Undo::UndoService> undo;
        {
            System::Singleton<Edit::EditService> holder;
            auto& edit = *holder.getInstance();
            EXPECT_EQ(edit.settings.moveFrameFollowFocusObject, 0);
            // A negative number is taken over as it stands, without clamping.
            EXPECT_EQ(edit.settings.historyFileMax, -3);
            EXPECT_EQ(edit.settings.customMoveFrameA, L"12f");
            EXPECT_EQ(edit.settings.outputCompleteSoundFile, L"終了.wav");
            // Keys that the test did not store keep their defaults, such as 5 here and "1" below.
            EXPECT_EQ(edit.settings.autoBackupInterval, 5);
            EXPECT_EQ(edit.settings.customMoveFrameB, L"1");
            EXPECT_EQ(edit.getLayerName(4), L"レイヤー5");
            // Changed only in memory; the store receives it when the block ends and the service is
            // destroyed, along with the values that were loaded.
            edit.settings.mediaMoveDelta = 7;
        }
        EXPECT_EQ(store->getValue("Edit", "MediaMoveDelta").text, "7");
        EXPECT_EQ(store->getValue("Edit", "CustomMoveFrameA").text, "12f");
    }
    System::FileName::resetVariableList();
}

}  // namespace
