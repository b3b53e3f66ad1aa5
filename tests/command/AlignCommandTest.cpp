/*
 * Runs the commands that align, pack and evenly space the selected objects, and compares the
 * scene, log, edits and undo steps that result. Most tests are tables of rows: for each row, check
 * opens a new scene, has the harness build the row's text and run its command, and compares the
 * outcome. The reference object a command takes exists only once that scene is built, so rows
 * carry functions that look it up late. The first test calls the two clamp functions directly
 * instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "command/EditCommand.h"

namespace {

using Edit::EditCommand;

std::string line(const char* command, const std::string& message)
{
    return std::string("INFO|Edit::EditCommand::") + command + "|" + message;
}

struct Row {
    const char* name;
    // Layers are parted by bars, and an object is written as its first and last frame, both
    // included. @ marks a section point, sel a selected object and focus the focused one. The
    // order of writing is also the order of selecting, which matters when a command gets no
    // reference.
    const char* scene;
    std::function<void()> command;
    const char* after;
    std::vector<std::string> log;
    // A command that logs but changes nothing must leave this at 0, so that undo never has an
    // empty step.
    std::size_t steps;
};

class AlignCommandTest : public CommandTest::CommandHarness {
protected:
    // Each row on a new empty scene with a history of its own.
    void freshScene() { edit.setCurrentScene(++sceneId_, false); }

    void check(const std::vector<Row>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            freshScene();
            const auto result = run(row.scene, row.command);
            EXPECT_EQ(result.scene, row.after);
            EXPECT_EQ(result.log, row.log);
            EXPECT_EQ(result.steps, row.steps);
            // A command with a selection opens its transaction also when nothing moves.
            EXPECT_EQ(result.edits, row.log.empty() ? 0u : 1u);
        }
    }

    // The object of the row's layer that starts at the frame, looked up when the command runs.
    std::function<std::shared_ptr<Edit::Object>()> at(std::int32_t layer, std::int32_t start)
    {
        // A table is put together before any of its scenes, so a lookup at that time would not
        // find the row's object.
        return [this, layer, start] { return objectAt(layer, start); };
    }

private:
    // Raised before use and never lowered, so the first scene is 101 and no row meets a scene that
    // an earlier one filled.
    std::int32_t sceneId_ = 100;
};

TEST_F(AlignCommandTest, ClampsStopAtNeighboursAndSectionPoints)
{
    enum Side { Start, End };
    struct ClampRow {
        const char* name;
        // The object under test starts at 20.
        const char* layer;
        Side side;
        std::int32_t wanted;
        std::int32_t expected;
    };
    // A start can go back to the frame after the previous object, and forward to the frame before
    // the first section point or, without points, to the object's own end: 3 becomes 10 behind
    // 0-9, and 35 becomes 24 with a point at 25. Ends mirror this: 58 becomes 49 before an object
    // at 50, 22 becomes 31 with the last point at 30, and 5 becomes 20, which leaves a single
    // frame.
    const ClampRow rows[] = {
        {"start kept", "L0: 0-9, 20-39", Start, 20, 20},
        {"earlier start, no previous object", "L0: 20-39", Start, 5, 5},
        {"earlier start, previous object ends before it", "L0: 0-9, 20-39", Start, 10, 10},
        {"earlier start on the previous object's end", "L0: 0-9, 20-39", Start, 9, 10},
        {"earlier start inside the previous object", "L0: 0-9, 20-39", Start, 3, 10},
        {"later start without points", "L0: 20-39, 40-49", Start, 30, 30},
        {"later start on the last frame", "L0: 20-39", Start, 39, 39},
        {"later start past the end", "L0: 20-39, 50-59", Start, 55, 39},
        {"later start before the first point", "L0: 20-39 @25 @30", Start, 24, 24},
        {"later start on the first point", "L0: 20-39 @25 @30", Start, 25, 24},
        {"later start past the first point", "L0: 20-39 @25 @30", Start, 35, 24},
        {"end kept", "L0: 20-39, 50-59", End, 39, 39},
        {"later end, no next object", "L0: 0-9, 20-39", End, 70, 70},
        {"later end before the next object", "L0: 20-39, 50-59", End, 49, 49},
        {"later end on the next object's start", "L0: 20-39, 50-59", End, 50, 49},
        {"later end inside the next object", "L0: 20-39, 50-59", End, 58, 49},
        {"earlier end without points", "L0: 0-9, 20-39", End, 30, 30},
        {"earlier end on the start", "L0: 20-39", End, 20, 20},
        {"earlier end before the start", "L0: 0-9, 20-39", End, 5, 20},
        {"earlier end after the last point", "L0: 20-39 @25 @30", End, 31, 31},
        {"earlier end on the last point", "L0: 20-39 @25 @30", End, 30, 31},
        {"earlier end before the last point", "L0: 20-39 @25 @30", End, 22, 31},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        freshScene();
        build(row.layer);
        const auto& entry = scene().layers.getEntry(0);
        const auto object = objectAt(0, 20);
        ASSERT_TRUE(object);
        const std::int32_t result = row.side == Start ? EditCommand::clampNewStart(entry, *object, row.wanted)
                                                      : EditCommand::clampNewEnd(entry, *object, row.wanted);
        EXPECT_EQ(result, row.expected);
    }
}

TEST_F(AlignCommandTest, AlignStarts)
{
    // An empty function means no reference and hands null to the command, which then takes its
    // base from the last selected object's layer.
    const auto start = [](const std::function<std::shared_ptr<Edit::Object>()>& reference) {
        return [reference] { EditCommand::alignObjectStart(reference ? reference() : nullptr); };
    };
    const std::string log = line("alignObjectStart", "align object start layer=0 start=10 end=19");
    // Only the start moves, so the length changes: with the base at 10, 15-30 becomes 10-30, but
    // behind a neighbour at 0-11 it gets no further than 12. On each other layer just the object
    // with the lowest selected start is touched. A reference that is not selected gives way to the
    // last selected object, so in the final row 15-30 is the base and layer 0 moves.
    check({
        {"to an earlier base start", "L0: 10-19 sel | L1: 15-30 sel", start(at(0, 10)), "L0: 10-19 sel | L1: 10-30 sel",
         {log}, 1},
        {"stopped by the previous object", "L0: 10-19 sel | L1: 0-11, 15-30 sel", start(at(0, 10)),
         "L0: 10-19 sel | L1: 0-11, 12-30 sel", {log}, 1},
        {"stopped by the first section point, which keeps its frame", "L0: 30-39 sel | L1: 10-40 @25 sel",
         start(at(0, 30)), "L0: 30-39 sel | L1: 24-40 @25 sel",
         {line("alignObjectStart", "align object start layer=0 start=30 end=39")}, 1},
        {"without points no later than the end", "L0: 30-39 sel | L1: 10-20 sel", start(at(0, 30)),
         "L0: 30-39 sel | L1: 20-20 sel", {line("alignObjectStart", "align object start layer=0 start=30 end=39")}, 1},
        {"the object at the layer's lowest selected start only", "L0: 10-19 sel | L1: 20-29 sel, 40-49 sel",
         start(at(0, 10)), "L0: 10-19 sel | L1: 10-29 sel, 40-49 sel", {log}, 1},
        {"an aligned layer is left alone", "L0: 10-19 sel | L1: 10-15 sel | L2: 12-20 sel", start(at(0, 10)),
         "L0: 10-19 sel | L1: 10-15 sel | L2: 10-20 sel", {log}, 1},
        {"one selected object changes nothing", "L0: 10-19 sel", start(at(0, 10)), "L0: 10-19 sel", {log}, 0},
        {"the focus object does not stand in for the selection", "L0: 10-19 focus | L1: 15-30", start(nullptr),
         "L0: 10-19 focus | L1: 15-30", {}, 0},
        {"without a reference the last selected object's layer", "L1: 15-30 sel | L0: 10-19 sel", start(nullptr),
         "L0: 10-19 sel | L1: 10-30 sel", {log}, 1},
        {"a reference that is not selected is passed over", "L0: 10-19 sel | L1: 15-30 sel | L2: 0-5",
         start(at(2, 0)), "L0: 15-19 sel | L1: 15-30 sel | L2: 0-5",
         {line("alignObjectStart", "align object start layer=1 start=15 end=30")}, 1},
    });
}

TEST_F(AlignCommandTest, AlignEnds)
{
    // Calls the reference without a check, so each row must pass one; an empty function would
    // throw.
    const auto end = [](const std::function<std::shared_ptr<Edit::Object>()>& reference) {
        return [reference] { EditCommand::alignObjectEnd(reference()); };
    };
    // The start stays and the end moves, on the object with the layer's highest selected end. A
    // wanted end of 20 with a point at 30 stops at 31, and a wanted end of 5 for an object
    // starting at 10 leaves 10-10.
    check({
        {"to a later base end", "L0: 10-40 sel | L1: 10-19 sel", end(at(0, 10)), "L0: 10-40 sel | L1: 10-40 sel",
         {line("alignObjectEnd", "align object end layer=0 start=10 end=40")}, 1},
        {"stopped by the next object", "L0: 10-40 sel | L1: 10-19 sel, 30-35", end(at(0, 10)),
         "L0: 10-40 sel | L1: 10-29 sel, 30-35", {line("alignObjectEnd", "align object end layer=0 start=10 end=40")},
         1},
        {"stopped by the last section point", "L0: 10-20 sel | L1: 10-40 @30 sel", end(at(0, 10)),
         "L0: 10-20 sel | L1: 10-31 @30 sel", {line("alignObjectEnd", "align object end layer=0 start=10 end=20")}, 1},
        {"without points no earlier than the start", "L0: 0-5 sel | L1: 10-19 sel", end(at(0, 0)),
         "L0: 0-5 sel | L1: 10-10 sel", {line("alignObjectEnd", "align object end layer=0 start=0 end=5")}, 1},
        {"the object at the layer's highest selected end only", "L0: 0-50 sel | L1: 0-9 sel, 20-29 sel",
         end(at(0, 0)), "L0: 0-50 sel | L1: 0-9 sel, 20-50 sel",
         {line("alignObjectEnd", "align object end layer=0 start=0 end=50")}, 1},
    });
}

TEST_F(AlignCommandTest, AlignStartsAndEndsLengthensBeforeItShortens)
{
    const auto both = [](const std::function<std::shared_ptr<Edit::Object>()>& reference) {
        return [reference] { EditCommand::alignObjectStartEnd(reference()); };
    };
    const auto log = [](const char* numbers) {
        return std::vector<std::string>{
            line("alignObjectStartEnd", std::string("align object start end layer=0 ") + numbers)};
    };
    // Each side is limited by where the other stands at that moment, so the order matters. Taking
    // 10-20 to 30-50 start first would hold the start at 20 and give 20-50; end first gives 10-50
    // and then 30-50. Taking 20-40 to 0-10 needs the start first, since the end could go no lower
    // than 20 and the result would be 0-20.
    check({
        {"lengthened both ways", "L0: 0-50 sel | L1: 10-19 sel", both(at(0, 0)), "L0: 0-50 sel | L1: 0-50 sel",
         log("start=0 end=50"), 1},
        {"shortened both ways", "L0: 20-30 sel | L1: 10-40 sel", both(at(0, 20)), "L0: 20-30 sel | L1: 20-30 sel",
         log("start=20 end=30"), 1},
        {"moved later: the end goes first", "L0: 30-50 sel | L1: 10-20 sel", both(at(0, 30)),
         "L0: 30-50 sel | L1: 30-50 sel", log("start=30 end=50"), 1},
        {"moved earlier: the start goes first", "L0: 0-10 sel | L1: 20-40 sel", both(at(0, 0)),
         "L0: 0-10 sel | L1: 0-10 sel", log("start=0 end=10"), 1},
        {"both stopped by neighbours", "L0: 0-50 sel | L1: 0-4, 10-19 sel, 45-49", both(at(0, 0)),
         "L0: 0-50 sel | L1: 0-4, 5-44 sel, 45-49", log("start=0 end=50"), 1},
        {"points keep their frames", "L0: 0-50 sel | L1: 10-30 @15 @25 sel", both(at(0, 0)),
         "L0: 0-50 sel | L1: 0-50 @15 @25 sel", log("start=0 end=50"), 1},
        {"already aligned: no step", "L0: 10-19 sel | L1: 10-19 sel", both(at(0, 10)),
         "L0: 10-19 sel | L1: 10-19 sel", log("start=10 end=19"), 0},
    });
}

TEST_F(AlignCommandTest, PackAndMoveToTheBaseStart)
{
    const auto pack = [](const std::function<std::shared_ptr<Edit::Object>()>& reference) {
        return [reference] { EditCommand::moveAlignObjectStart(reference()); };
    };
    // The base covers all the selected objects of its layer: with 10-19 and 30-39 selected, the
    // log reads start=10 end=39 although the reference is 10-19.
    const auto log = [](const char* numbers) {
        return std::vector<std::string>{line("moveAlignObjectStart", std::string("move align object start ") + numbers)};
    };
    // The span of a layer's selected objects is closed up and moved as one run, with lengths kept.
    // Two objects of 10 frames make a run of 20: aimed at 50 with a neighbour at 62, it can end at
    // 61 at the latest and so starts at 42. The unselected 22-25 lies inside the span and travels
    // along as 10-13.
    check({
        {"packed to the base start", "L0: 0-4 sel | L1: 10-19 sel, 30-39 sel", pack(at(0, 0)),
         "L0: 0-4 sel | L1: 0-9 sel, 10-19 sel", log("layer=0 start=0 end=4"), 1},
        {"packed on the base layer, where the run stays", "L1: 10-19 sel, 30-39 sel", pack(at(1, 10)),
         "L1: 10-19 sel, 20-29 sel", log("layer=1 start=10 end=39"), 1},
        {"unselected objects inside the span go along", "L0: 0-4 sel | L1: 10-19 sel, 22-25, 30-39 sel",
         pack(at(0, 0)), "L0: 0-4 sel | L1: 0-9 sel, 10-13, 14-23 sel", log("layer=0 start=0 end=4"), 1},
        {"stopped by the previous object", "L0: 0-4 sel | L1: 0-2, 10-19 sel, 30-39 sel", pack(at(0, 0)),
         "L0: 0-4 sel | L1: 0-2, 3-12 sel, 13-22 sel", log("layer=0 start=0 end=4"), 1},
        {"stopped at once by the previous object", "L0: 0-4 sel | L1: 0-9, 10-19 sel, 30-39 sel", pack(at(0, 0)),
         "L0: 0-4 sel | L1: 0-9, 10-19 sel, 20-29 sel", log("layer=0 start=0 end=4"), 1},
        {"moved later, stopped by the next object", "L0: 50-54 sel | L1: 10-19 sel, 30-39 sel, 62-70",
         pack(at(0, 50)), "L0: 50-54 sel | L1: 42-51 sel, 52-61 sel, 62-70", log("layer=0 start=50 end=54"), 1},
    });
}

TEST_F(AlignCommandTest, PackAndMoveToTheBaseEnd)
{
    const auto pack = [](const std::function<std::shared_ptr<Edit::Object>()>& reference) {
        return [reference] { EditCommand::moveAlignObjectEnd(reference()); };
    };
    const auto log = [](const char* numbers) {
        return std::vector<std::string>{line("moveAlignObjectEnd", std::string("move align object end ") + numbers)};
    };
    // Here the run's last frame aims at the base end. A run of 20 frames aimed at 99 covers 80-99;
    // a neighbour starting at 80 holds it at 60-79, and aimed at 4 behind 0-7 it stops at 8-27.
    check({
        {"packed to the base end", "L0: 95-99 sel | L1: 10-19 sel, 30-39 sel", pack(at(0, 95)),
         "L0: 95-99 sel | L1: 80-89 sel, 90-99 sel", log("layer=0 start=95 end=99"), 1},
        {"packed on the base layer, where the run stays", "L1: 10-19 sel, 30-39 sel", pack(at(1, 10)),
         "L1: 20-29 sel, 30-39 sel", log("layer=1 start=10 end=39"), 1},
        {"moved earlier, stopped by the previous object", "L0: 0-4 sel | L1: 0-7, 20-29 sel, 40-49 sel",
         pack(at(0, 0)), "L0: 0-4 sel | L1: 0-7, 8-17 sel, 18-27 sel", log("layer=0 start=0 end=4"), 1},
        {"stopped by the next object", "L0: 95-99 sel | L1: 10-19 sel, 30-39 sel, 80-89", pack(at(0, 95)),
         "L0: 95-99 sel | L1: 60-69 sel, 70-79 sel, 80-89", log("layer=0 start=95 end=99"), 1},
    });
}

TEST_F(AlignCommandTest, SpaceEvenly)
{
    const auto even = [] { EditCommand::changeObjectSpaceEvenly(); };
    const std::vector<std::string> log = {line("changeObjectSpaceEvenly", "change object space evenly")};
    // A layer shares out the frames from its first selected start to its last selected end: ten
    // over three objects give 4, 3 and 3, eleven over four give 3, 3, 3 and 2. An object with two
    // points needs four frames, so it takes 4 of 9 and the others get 3 and 2; its offsets 2 and 4
    // shrink by 3/5 to 1 and 2. One point needs more than the two frames of 0-1, so that layer
    // stays.
    check({
        {"three objects over ten frames", "L0: 0-0 sel, 4-4 sel, 9-9 sel", even, "L0: 0-3 sel, 4-6 sel, 7-9 sel", log,
         1},
        {"earlier objects get the extra frames", "L0: 0-1 sel, 2-2 sel, 3-3 sel, 10-10 sel", even,
         "L0: 0-2 sel, 3-5 sel, 6-8 sel, 9-10 sel", log, 1},
        {"two section points keep four frames, scaled inside them", "L0: 0-5 @2 @4 sel, 6-6 sel, 7-8 sel", even,
         "L0: 0-3 @1 @2 sel, 4-6 sel, 7-8 sel", log, 1},
        {"unselected objects inside the span are spaced too", "L0: 0-0 sel, 3-3, 9-9 sel", even,
         "L0: 0-3 sel, 4-6, 7-9 sel", log, 1},
        {"each layer over its own span", "L0: 10-10 sel, 19-19 sel | L1: 0-0 sel, 29-29 sel", even,
         "L0: 10-14 sel, 15-19 sel | L1: 0-14 sel, 15-29 sel", log, 1},
        {"a layer whose least lengths do not fit stays", "L0: 0-1 @1 sel | L1: 0-0 sel, 9-9 sel", even,
         "L0: 0-1 @1 sel | L1: 0-4 sel, 5-9 sel", log, 1},
        {"nothing fits: no step", "L0: 0-1 @1 sel", even, "L0: 0-1 @1 sel", log, 0},
        {"nothing selected", "L0: 0-0 focus, 9-9", even, "L0: 0-0 focus, 9-9", {}, 0},
    });
}

TEST_F(AlignCommandTest, SpaceEvenlyOverALongSpanTakesTheLevelThatFits)
{
    // A million frames: the rounds of one frame each would take a million passes.
    freshScene();
    const auto result = run("L0: 0-0 sel, 500-509 @505 sel, 999999-999999 sel",
                            [] { EditCommand::changeObjectSpaceEvenly(); });
    // The lengths are 333334, 333333 and 333333, with the extra frame at the front. The section
    // point lay 5/9 of the way from start to end; 5/9 of 333332 comes to 185184, and counted from
    // 333334 that is frame 518518.
    EXPECT_EQ(result.scene, "L0: 0-333333 sel, 333334-666666 @518518 sel, 666667-999999 sel");
}

}  // namespace
