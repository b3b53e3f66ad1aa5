/*
 * Runs the object commands (delete, copy, cut, paste, duplicate, split, trim, separate audio) and
 * compares the scene, written as text, before and after. A row holds the starting scene, the
 * command and what should come out; check() passes it to the harness and compares scene, copy
 * buffer, log, undo steps, opened edits, cursor and range. Cases that a row cannot express build
 * their scene and call the command directly. In the scene text both frames of an object are
 * included, so 0-9 is ten frames long.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "command/EditCommand.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "project/EditLock.h"
#include "project/ProjectHooks.h"

namespace object_command_test {

namespace {

using CommandTest::Range;
using Edit::EditCommand;

// One run and its expected outcome. The trailing members have defaults, so a row names a cursor or
// a range only where it matters.
struct Row {
    const char* name;
    const char* scene;
    std::function<void()> command;
    const char* after;
    // Null: not checked.
    const char* buffer;
    // The complete log in order. An empty list demands that the command logged nothing, and
    // check() then also expects no edit.
    std::vector<std::string> log;
    std::size_t steps;
    std::int32_t cursor = 0;
    Range range = {};
    // Below −1: not checked.
    std::int32_t cursorAfter = -2;
    // -2 stands for "not checked" because -1, -1 is a real outcome: the range after a command has
    // reset it.
    Range rangeAfter = {-2, -2};
};

// Builds the log line as the named command writes it. The name is that of the function that logs,
// so a cut of whole objects gives one line for cutObject and one for copyObject.
std::string line(const char* command, const std::string& message)
{
    return std::string("INFO|Edit::EditCommand::") + command + "|" + message;
}

class ObjectCommandTest : public CommandTest::CommandHarness {
protected:
    void check(const Row& row)
    {
        SCOPED_TRACE(row.name);
        const auto result = run(row.scene, row.command, row.cursor, row.range);
        EXPECT_EQ(result.scene, row.after);
        if (row.buffer != nullptr) {
            EXPECT_EQ(result.buffer, row.buffer);
        }
        EXPECT_EQ(result.log, row.log);
        EXPECT_EQ(result.steps, row.steps);
        // Only the commands that change the project open a transaction.
        const bool opens = std::any_of(row.log.begin(), row.log.end(), [](const std::string& text) {
            // A single line other than the copy line is enough to expect an edit. A cut of whole
            // objects logs both kinds and so counts as opening one, while an empty log expects
            // none.
            return text.find("|copy object") == std::string::npos;
        });
        EXPECT_EQ(result.edits, opens ? 1u : 0u);
        if (row.cursorAfter >= -1) {
            EXPECT_EQ(result.cursor, row.cursorAfter);
        }
        // Testing the start is enough, since rows set both ends of the expected range together.
        if (row.rangeAfter.start >= -1) {
            EXPECT_EQ(result.range.start, row.rangeAfter.start);
            EXPECT_EQ(result.range.end, row.rangeAfter.end);
        }
    }
};

// Each row runs on a fresh edit service: the rows of one case share the
// scene, so every case holds rows of one command.
class DeleteRows : public ObjectCommandTest {};

TEST_F(DeleteRows, NothingTargeted)
{
    check({"no selection, no focus", "L0: 0-9", [] { EditCommand::deleteObject(); }, "L0: 0-9", nullptr, {}, 0});
}

TEST_F(DeleteRows, FocusObjectWhenNothingIsSelected)
{
    check({"focus", "L0: 0-9 focus, 20-29", [] { EditCommand::deleteObject(); }, "L0: 20-29", nullptr,
           {line("deleteObject", "delete object num=1")}, 1});
}

// The selection wins over the focus, so 20-29 survives. Group members that are not selected
// survive too: 30-39 stays although its partner in g1 is deleted.
TEST_F(DeleteRows, TheWholeSelectionInOneStep)
{
    check({"selection", "L0: 0-9 sel, 20-29 focus | L1: 5-9 sel g1, 30-39 g1", [] { EditCommand::deleteObject(); },
           "L0: 20-29 focus | L1: 30-39 g1", nullptr, {line("deleteObject", "delete object num=2")}, 1});
    EXPECT_TRUE(scene().view.selection.objects.empty());
}

TEST_F(DeleteRows, FocusObjectAlreadyDeleted)
{
    build("L0: 0-9");
    // This object is never added to the scene. The local pointer keeps it alive, so the command
    // really meets a focus object and must still leave it alone.
    auto gone = std::make_shared<Edit::Object>(-1, 0, 9);
    scene().view.focusObject = gone;
    // The counter runs on across tests, so only the difference around the command says anything.
    const auto edits = Edit::editCounter.load();
    EditCommand::deleteObject();
    EXPECT_EQ(Edit::editCounter.load(), edits);
    EXPECT_TRUE(history().steps.empty());
}

class CopyRows : public ObjectCommandTest {};

// The buffer keeps the order of selection, L6 before L5, while the scene text lists the layers in
// ascending order.
TEST_F(CopyRows, SelectionInOrderWithoutAStep)
{
    check({"selection", "L6: 50-59 sel g1 | L5: 40-49 sel", [] { EditCommand::copyObject(); },
           "L5: 40-49 sel | L6: 50-59 g1 sel", "L6 50-59 g1, L5 40-49", {line("copyObject", "copy object num=2")},
           0});
    EXPECT_EQ(edit.copyBuffer.objects[0]->group, objectAt(6, 50)->group) << "copies refer to the source group";
    // The buffer must hold a separate object, or later edits to the source would alter what gets
    // pasted.
    EXPECT_NE(edit.copyBuffer.objects[0], objectAt(6, 50));
}

TEST_F(CopyRows, FocusObjectAlone)
{
    check({"focus", "L0: 0-9 focus, 20-29", [] { EditCommand::copyObject(); }, "L0: 0-9 focus, 20-29", "L0 0-9",
           {line("copyObject", "copy object num=1")}, 0});
}

class CutRows : public ObjectCommandTest {};

TEST_F(CutRows, WholeObjects)
{
    check({"whole", "L0: 0-9 sel, 20-29 | L1: 0-9", [] { EditCommand::cutObject(false); }, "L0: 20-29 | L1: 0-9",
           "L0 0-9", {line("cutObject", "cut object num=1"), line("copyObject", "copy object num=1")}, 1});
}

// Each later object moves left by the frames removed before it on its own layer. 20-29 moves by 10
// to 10-19, and 60-69 moves by 20 to 40-49 because two objects of ten frames are gone. L1 does not
// move.
TEST_F(CutRows, WholeObjectsClosingTheGapsOfTheirLayersOnly)
{
    check({"whole, close", "L0: 0-9 sel, 20-29, 40-49 sel, 60-69 | L1: 30-39",
           [] { EditCommand::cutObject(true); }, "L0: 10-19, 40-49 | L1: 30-39", "L0 0-9, L0 40-49",
           {line("cutObject", "cut object num=2"), line("copyObject", "copy object num=2")}, 1});
}

// Cutting 10-19 out of 0-29 leaves two pieces, and the right one takes the focus. Without closing
// the gap, the cursor and the range stay as they were.
TEST_F(CutRows, RangeOutOfTheMiddle)
{
    check({"range", "L0: 0-29 sel focus", [] { EditCommand::cutObject(false); }, "L0: 0-9, 20-29 focus", "L0 10-19",
           {line("cutObject", "cut range object num=1")}, 1, 25, {10, 19}, 25, {10, 19}});
}

// The cursor at 25 lies behind the cut and moves back by the ten removed frames to 15. The right
// piece moves from 20-29 to 10-19 in the same way.
TEST_F(CutRows, RangeClosingTheGapMovesALaterCursorBack)
{
    check({"range, close, cursor after", "L0: 0-29 sel focus", [] { EditCommand::cutObject(true); },
           "L0: 0-9, 10-19 focus", "L0 10-19", {line("cutObject", "cut range object num=1")}, 1, 25, {10, 19}, 15,
           {-1, -1}});
}

// Frame 15 is itself cut away, so the cursor goes to 10, the first frame of the range, and not to
// 5.
TEST_F(CutRows, RangeClosingTheGapMovesACursorInsideToTheRangeStart)
{
    check({"cursor inside", "L0: 0-29 sel", [] { EditCommand::cutObject(true); }, "L0: 0-9, 10-19", "L0 10-19",
           {line("cutObject", "cut range object num=1")}, 1, 15, {10, 19}, 10, {-1, -1}});
}

TEST_F(CutRows, RangeClosingTheGapKeepsACursorBefore)
{
    check({"cursor before", "L0: 0-29 sel", [] { EditCommand::cutObject(true); }, "L0: 0-9, 10-19", "L0 10-19",
           {line("cutObject", "cut range object num=1")}, 1, 5, {10, 19}, 5, {-1, -1}});
}

// The range is reset inside the step; the gauge and the listeners hear of it
// once the lock is free, so that they may read the scene.
TEST_F(CutRows, ClosingTheGapResetsTheRangeAndTellsTheTimelineAfterTheLock)
{
    System::ScopedHooks<Edit::EditCommandHooks> hooks{Edit::editCommandHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    std::vector<std::string> heard;
    std::vector<std::int32_t> stops;
    project->stopPlayer = [&](std::int32_t flag) { stops.push_back(flag); };
    // Notes how many lock sections this thread holds at the moment of the call; 0 means that the
    // lock is free.
    hooks->redrawTimeGauge = [&] { heard.push_back("gauge " + std::to_string(Edit::EditLock::threadSectionCount())); };
    auto* events = System::Singleton<Event::EventService>::getInstance();
    // The test's address is the key under which the listener is registered and later removed.
    events->selectRangeListeners.subscribe(this, [&](int start, int end) {
        heard.push_back("range " + std::to_string(start) + " " + std::to_string(end) + " " +
                        std::to_string(Edit::EditLock::threadSectionCount()));
    });
    build("L0: 0-29 sel");
    scene().view.selectedFrameStart = 10;
    scene().view.selectedFrameEnd = 19;
    EditCommand::cutObject(true);
    // The order counts as well: the gauge is redrawn first, then the listeners hear the reset
    // range.
    EXPECT_EQ(heard, (std::vector<std::string>{"gauge 0", "range -1 -1 0"}));
    EXPECT_EQ(stops, std::vector<std::int32_t>{0}) << "playback stops once, before the change";

    heard.clear();
    // Uses L1 because the pieces of the first cut still occupy L0.
    build("L1: 0-29 sel");
    scene().view.selectedFrameStart = 10;
    scene().view.selectedFrameEnd = 19;
    EditCommand::cutObject(false);
    EXPECT_TRUE(heard.empty()) << "without closing the gap the range stays";
    // The listener refers to local variables of this test while the event service is a singleton
    // that lives on, so it must be removed before the test returns.
    events->removeListeners(this);
}

// The range 10-19 takes 10-14 from the first object, all of 16-17 and 18-19 from the last. The
// remaining pieces stay in g1.
TEST_F(CutRows, RangeCutsTailsHeadsAndWholeObjectsInside)
{
    check({"tail, inside, head", "L0: 0-14 sel g1, 16-17 sel, 18-29 sel g1", [] { EditCommand::cutObject(false); },
           "L0: 0-9 g1, 20-29 g1", "L0 10-14, L0 16-17, L0 18-19", {line("cutObject", "cut range object num=3")},
           1, 0, {10, 19}});
}

// A layer closes up by the frames that were taken from it, not by the length of the range. L2
// loses just 12-14, so 25-30 moves by three frames to 22-27, while L0 loses ten and moves by ten.
// No selection is needed.
TEST_F(CutRows, InRangeTakesEveryUnlockedObjectOverTheRange)
{
    check({"in range", "L0: 0-29 | L1 lock: 0-29 | L2: 0-5, 12-14, 25-30", [] { EditCommand::cutObjectInRange(true); },
           "L0: 0-9, 10-19 | L1 lock: 0-29 | L2: 0-5, 22-27", "L0 10-19, L2 12-14",
           {line("cutObject", "cut range object num=2")}, 1, 0, {10, 19}, 0, {-1, -1}});
}

// With no object over the range the command ends early: nothing is logged, and even the range
// stays in place.
TEST_F(CutRows, InRangeOverNothing)
{
    check({"in range, empty", "L0: 0-5, 25-30", [] { EditCommand::cutObjectInRange(true); }, "L0: 0-5, 25-30", "",
           {}, 0, 0, {10, 19}, 0, {10, 19}});
}

TEST_F(CutRows, InRangeWithoutARange)
{
    check({"no range", "L0: 0-29 focus", [] { EditCommand::cutObjectInRange(false); }, "L0: 0-29 focus", "", {}, 0});
}

class PasteRows : public ObjectCommandTest {};

// The top layer and the earliest frame of the block land on the target. From L5 frame 40 to L3
// frame 100 is two layers up and 60 frames on, so 45-59 becomes 105-119. The first copy gets the
// focus.
TEST_F(PasteRows, KeepsTheBlockShapeAtTheTarget)
{
    check({"empty target", "L5: 40-49 sel | L6: 45-59 sel",
           [] {
               EditCommand::copyObject();
               EditCommand::pasteObject(3, 100);
           },
           "L3: 100-109 focus | L4: 105-119 | L5: 40-49 sel | L6: 45-59 sel", nullptr,
           {line("copyObject", "copy object num=2"), line("pasteObject", "paste object num=2")}, 1});
}

// At frame 100 the copy for L3 would meet 95-102, so the block starts at 103. The copy on L2 moves
// along although its place was free, which keeps the two aligned.
TEST_F(PasteRows, MovesTheWholeBlockPastAnObjectInTheWay)
{
    check({"collision", "L0: 0-9 sel | L1: 0-4 sel | L3: 95-102",
           [] {
               EditCommand::copyObject();
               EditCommand::pasteObject(2, 100);
           },
           "L0: 0-9 sel | L1: 0-4 sel | L2: 103-112 focus | L3: 95-102, 103-107", nullptr,
           {line("copyObject", "copy object num=2"), line("pasteObject", "paste object num=2")}, 1});
}

// The copies keep their distance of 20 frames and share a group of their own, so they are not tied
// to the sources.
TEST_F(PasteRows, GroupedSourcesGiveOneNewGroup)
{
    check({"group", "L0: 0-9 sel g1, 20-29 sel g1",
           [] {
               EditCommand::copyObject();
               EditCommand::pasteObject(0, 30);
           },
           "L0: 0-9 g1 sel, 20-29 g1 sel, 30-39 g2 focus, 50-59 g2", nullptr,
           {line("copyObject", "copy object num=2"), line("pasteObject", "paste object num=2")}, 1});
}

TEST_F(PasteRows, EmptyBufferDoesNothing)
{
    check({"empty buffer", "L0: 0-9", [] { EditCommand::pasteObject(0, 0); }, "L0: 0-9", "", {}, 0});
}

TEST_F(PasteRows, TwiceAtOnePlacePutsTheCopiesBackToBack)
{
    build("L5: 40-49 | L6: 45-59");
    // Selects by hand, because the pastes are to be called directly, one after the other, on the
    // same scene.
    scene().view.selection.addObject(objectAt(5, 40), scene().layers);
    scene().view.selection.addObject(objectAt(6, 45), scene().layers);
    EditCommand::copyObject();
    edit.clearSelection(false);
    scene().view.cursorLayer = 3;
    scene().view.cursorFrame = 100;
    EditCommand::pasteObject();
    EditCommand::pasteObject();
    // The second block must clear the first on both layers. L3 would need a shift of 10 and L4 one
    // of 15, so both copies move by 15, to 115 and 120.
    EXPECT_EQ(sceneText(), "L3: 100-109, 115-124 focus | L4: 105-119, 120-134 | L5: 40-49 | L6: 45-59");
    EXPECT_EQ(history().steps.size(), 2u);
    EXPECT_EQ(edit.copyBuffer.objects.size(), 2u) << "the buffer keeps its content";
}

class DuplicateRows : public ObjectCommandTest {};

TEST_F(DuplicateRows, NextLayerWhenFree)
{
    check({"free", "L2: 10-19 focus", [] { EditCommand::duplicateObject(); }, "L2: 10-19 | L3: 10-19 focus", "",
           {line("duplicateObject", "duplicate object num=1")}, 1});
}

// The copy keeps its frames and looks for a free layer instead: 15-25 overlaps 10-19 on L3, so it
// goes to L4.
TEST_F(DuplicateRows, SkipsATakenLayer)
{
    check({"taken", "L2: 10-19 focus | L3: 15-25", [] { EditCommand::duplicateObject(); },
           "L2: 10-19 | L3: 15-25 | L4: 10-19 focus", "", {line("duplicateObject", "duplicate object num=1")}, 1});
}

// One layer down, the copy from L2 would land on the source in L3. The block therefore moves down
// by two as a whole, to L4 and L5.
TEST_F(DuplicateRows, GroupedSourcesGiveOneNewGroup)
{
    check({"group", "L2: 10-19 sel g1 | L3: 10-19 sel g1", [] { EditCommand::duplicateObject(); },
           "L2: 10-19 g1 sel | L3: 10-19 g1 sel | L4: 10-19 g2 focus | L5: 10-19 g2", "",
           {line("duplicateObject", "duplicate object num=2")}, 1});
}

class SplitRows : public ObjectCommandTest {};

// The given frame becomes the first frame of the right piece, which also takes the focus.
TEST_F(SplitRows, InTheMiddle)
{
    check({"50", "L0: 0-99 focus", [] { EditCommand::splitObject(50); }, "L0: 0-49, 50-99 focus", nullptr,
           {line("splitObject", "split object num=1 frame=50")}, 1});
}

TEST_F(SplitRows, AtTheLastFrame)
{
    check({"99", "L0: 0-99 focus", [] { EditCommand::splitObject(99); }, "L0: 0-98, 99-99 focus", nullptr,
           {line("splitObject", "split object num=1 frame=99")}, 1});
}

// There is no left piece to make at the start frame. The command still logs and opens an edit, but
// leaves no undo step.
TEST_F(SplitRows, AtTheStartNothingChanges)
{
    check({"0", "L0: 0-99 focus", [] { EditCommand::splitObject(0); }, "L0: 0-99 focus", nullptr,
           {line("splitObject", "split object num=1 frame=0")}, 0});
}

// Frame 100 is one past the last. The selection is cleared all the same, without becoming an undo
// step.
TEST_F(SplitRows, PastTheEndNothingChanges)
{
    check({"100", "L0: 0-99 sel", [] { EditCommand::splitObject(100); }, "L0: 0-99", nullptr,
           {line("splitObject", "split object num=1 frame=100")}, 0});
}

// Left halves stay together and right halves form a group of their own, for each source group. The
// halves of source g2 read g3 and g4, since g2 already names the right halves of the first group.
// The ungrouped object on L3 gives two ungrouped halves.
TEST_F(SplitRows, GroupsGiveOneNewGroupOfLeftAndOneOfRightHalves)
{
    check({"groups", "L0: 0-99 sel g1 | L1: 10-89 sel g1 | L2: 0-99 sel g2 | L3: 0-99 sel",
           [] { EditCommand::splitObject(50); },
           "L0: 0-49 g1, 50-99 g2 | L1: 10-49 g1, 50-89 g2 | L2: 0-49 g3, 50-99 g4 | L3: 0-49, 50-99", nullptr,
           {line("splitObject", "split object num=4 frame=50")}, 1});
}

// Point 50 would coincide with the start of the right half and point 49 with the last frame of the
// left one, so both go. Points 20 and 70 lie inside their halves and stay.
TEST_F(SplitRows, SectionPointsAtTheCutAreDropped)
{
    check({"points", "L0: 0-99 @20 @49 @50 @70 focus", [] { EditCommand::splitObject(50); },
           "L0: 0-49 @20, 50-99 @70 focus", nullptr, {line("splitObject", "split object num=1 frame=50")}, 1});
}

// One target that can be split is enough. At 99 the long object can still give up its last frame,
// while 200 is past that object and the start of the one-frame one.
TEST_F(SplitRows, CanSplitAsksTheTargets)
{
    build("L0: 0-99 sel, 200-200 sel");
    EXPECT_FALSE(EditCommand::canSplitObject(0));
    EXPECT_FALSE(EditCommand::canSplitObject(200)) << "the start of every target";
    EXPECT_TRUE(EditCommand::canSplitObject(99)) << "the end of a longer target";
    EXPECT_FALSE(EditCommand::canSplitObject(100));
    EXPECT_TRUE(history().steps.empty());
}

class TrimRows : public ObjectCommandTest {};

// The part inside 20-39 is kept and moved to where the object began, so it ends up at 0-19. The
// parts that stuck out go to the buffer at their old frames, and the range is reset.
TEST_F(TrimRows, KeepsTheRangeAtTheOldStart)
{
    check({"both ends", "L0: 0-99 sel focus", [] { EditCommand::trimObject(); }, "L0: 0-19 focus",
           "L0 0-19, L0 40-99", {line("trimObject", "clip object num=1")}, 1, 0, {20, 39}, 0, {-1, -1}});
}

// Nothing is cut off before frame 30, so the kept part 30-39 does not move.
TEST_F(TrimRows, StickingOutToTheRightOnly)
{
    check({"right", "L0: 30-99 sel", [] { EditCommand::trimObject(); }, "L0: 30-39", "L0 40-99",
           {line("trimObject", "clip object num=1")}, 1, 0, {20, 39}, 0, {-1, -1}});
}

// 20-29 is kept and moves to the old start at 10. The buffer holds the removed head, which happens
// to have the same frames as the result.
TEST_F(TrimRows, StickingOutToTheLeftOnly)
{
    check({"left", "L0: 10-29 sel", [] { EditCommand::trimObject(); }, "L0: 10-19", "L0 10-19",
           {line("trimObject", "clip object num=1")}, 1, 0, {20, 39}, 0, {-1, -1}});
}

// The log counts both selected objects although neither is cut. The selection and the range are
// cleared even so, without an undo step.
TEST_F(TrimRows, ObjectsInsideOrOutsideStay)
{
    check({"inside, outside", "L0: 0-9 sel, 25-30 sel, 50-59", [] { EditCommand::trimObject(); },
           "L0: 0-9, 25-30, 50-59", "", {line("trimObject", "clip object num=2")}, 0, 0, {20, 39}, 0, {-1, -1}});
}

TEST_F(TrimRows, KeptPieceStaysInTheGroup)
{
    check({"group", "L0: 0-99 sel g1, 120-130 g1", [] { EditCommand::trimObject(); }, "L0: 0-19 g1, 120-130 g1",
           "L0 0-19, L0 40-99", {line("trimObject", "clip object num=1")}, 1, 0, {20, 39}});
}

TEST_F(TrimRows, WithoutARange)
{
    check({"no range", "L0: 0-99 sel", [] { EditCommand::trimObject(); }, "L0: 0-99 sel", "", {}, 0});
}

class SeparateAudioRows : public ObjectCommandTest {};

// The sound goes to the nearest layer below that is free over the object's whole length. 50-60
// blocks L2, so it lands on L3, while the picture stays in place and keeps the focus.
TEST_F(SeparateAudioRows, PastABusyLayer)
{
    check({"one track", "L1: 0-99 av focus | L2: 50-60", [] { EditCommand::separateAudioObject(); },
           "L1: 0-99 [テスト動画+標準描画] focus | L2: 50-60 | L3: 0-99 [テスト動画+音声再生]", nullptr,
           {line("separateAudioObject", "separate audio layer=1")}, 1});
    EXPECT_TRUE(CommandTest::heardEvents().empty()) << "one track needs no track event";
}

// An overlap of one frame blocks a layer: on L4 the other object starts at 99, the last frame of
// the media. The tracks therefore go to L3, L5 and L6, each with the section point at 40.
TEST_F(SeparateAudioRows, ThreeTracksOnTheFirstFreeLayersInOrder)
{
    check({"three tracks", "L1: 0-99 av focus @40 | L2: 50-60 | L4: 99-120",
           [] {
               CommandTest::MediaInput::tracks = 3;
               EditCommand::separateAudioObject();
           },
           "L1: 0-99 @40 [テスト動画+標準描画] focus | L2: 50-60 | L3: 0-99 @40 [テスト動画+音声再生] | "
           "L4: 99-120 | L5: 0-99 @40 [テスト動画+音声再生] | L6: 0-99 @40 [テスト動画+音声再生]",
           nullptr, {line("separateAudioObject", "separate audio layer=1")}, 1});
    const auto& events = CommandTest::heardEvents();
    // Guards the indexing in the loop below, which reads three events.
    ASSERT_EQ(events.size(), 3u);
    // Track 0 belongs on the topmost of these layers, so the loop pairs track numbers with layers
    // in ascending order.
    const std::int32_t layers[] = {3, 5, 6};
    for (std::int32_t track = 0; track < 3; ++track) {
        const auto audio = objectAt(layers[track], 0);
        ASSERT_TRUE(audio);
        EXPECT_EQ(events[std::size_t(track)].kind, 6);
        EXPECT_EQ(events[std::size_t(track)].object, audio.get());
        // The event goes to the first effect of the new sound object, its input, and carries the
        // track number that it is to play.
        EXPECT_EQ(events[std::size_t(track)].effect, audio->effects.list.front().get());
        EXPECT_EQ(events[std::size_t(track)].integer, track);
        EXPECT_FALSE(audio->group);
    }
}

TEST_F(SeparateAudioRows, TwoTargetsDoNothing)
{
    check({"two", "L1: 0-9 av sel, 20-29 av sel", [] { EditCommand::separateAudioObject(); },
           "L1: 0-9 [テスト動画+テスト映像出力] sel, 20-29 [テスト動画+テスト映像出力] sel", nullptr, {}, 0});
    // Asked on the scene that check() left behind, where both objects are still selected.
    EXPECT_FALSE(EditCommand::canSeparateAudioObject());
}

// The silent flag is set within the command, after the scene is built, and the question and the
// command must agree on it.
TEST_F(SeparateAudioRows, MediaWithoutSoundDoesNothing)
{
    check({"silent", "L1: 0-9 av focus",
           [] {
               CommandTest::MediaInput::hasAudio = 0;
               EXPECT_FALSE(EditCommand::canSeparateAudioObject());
               EditCommand::separateAudioObject();
           },
           "L1: 0-9 [テスト動画+テスト映像出力] focus", nullptr, {}, 0});
}

TEST_F(SeparateAudioRows, ObjectWithoutMediaDoesNothing)
{
    check({"plain", "L1: 0-9 focus", [] { EditCommand::separateAudioObject(); }, "L1: 0-9 focus", nullptr, {}, 0});
    EXPECT_FALSE(EditCommand::canSeparateAudioObject());
}

// The scene text is compared afterwards because the question must not move or split anything while
// it looks at the object.
TEST_F(SeparateAudioRows, CanSeparateOneMediaObjectWithSound)
{
    build("L1: 0-9 av focus");
    EXPECT_TRUE(EditCommand::canSeparateAudioObject());
    EXPECT_EQ(sceneText(), "L1: 0-9 [テスト動画+テスト映像出力] focus") << "the question changes nothing";
}

}  // namespace

}  // namespace object_command_test
