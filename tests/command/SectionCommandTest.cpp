/*
 * Runs the section, gap and length commands of EditCommand on small scenes written as text and
 * compares the resulting scene text, the log lines and the number of undo steps. In that text
 * ranges include both ends, "@" gives a point's absolute frame, and "sel" or "focus" marks what a
 * cursor command targets. Tables of rows go through check(), which empties the scene, builds the
 * row's scene, runs the command and compares. The dialog tests install a driver first, because the
 * command blocks on its dialog until the driver answers it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "QtApplication.h"
#include "command/EditCommand.h"
#include "core/LogCapture.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/EditLock.h"

#include <QCheckBox>
#include <QDialog>

namespace section_command_test {

namespace {

using Edit::EditCommand;
using Edit::LayerObjectManager;

// Builds the whole expected log entry in the form level|source|message. The command name has to be
// spelled exactly as the EditCommand method, since it becomes part of the source.
std::string line(const char* command, const std::string& message)
{
    return std::string("INFO|Edit::EditCommand::") + command + "|" + message;
}

// Shared by the table tests and the dialog tests. Commands are stored as functions taking the
// fixture, so a row can look up its object through first() after the scene has been built; an
// object captured while the table is written would not exist yet.
class SectionCommandTest : public CommandTest::CommandHarness {
protected:
    // One table row: the command receives the built scene's object on layer 0
    // at frame 0 or at the first start found.
    struct Row {
        const char* name;
        // The scene text to build, and further down the text expected afterwards. The comparison
        // is on exact text, so the order of layers, points and marks matters.
        const char* scene;
        std::function<void(SectionCommandTest&)> command;
        const char* after;
        std::vector<std::string> log;
        // Undo steps the command should leave. This can be 0 although the command logs a line, as
        // when a target exists but nothing about it changes.
        std::size_t steps;
    };

    // Drops the selection and the focus object before the layers, so nothing from the previous row
    // stays targeted when the next scene is built in the same fixture.
    void fresh()
    {
        edit.clearSelection(false);
        scene().view.focusObject.reset();
        scene().layers.clear();
    }

    // Runs the rows in order on one fixture. Scene, log and steps are compared separately, so a
    // failing row shows whether the command changed the wrong thing or only reported it wrongly.
    void check(const std::vector<Row>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            fresh();
            // The command is wrapped in a lambda so that first() is evaluated inside run, when the
            // row's scene is in place.
            const auto result = run(row.scene, [&] { row.command(*this); });
            EXPECT_EQ(result.scene, row.after);
            EXPECT_EQ(result.log, row.log);
            EXPECT_EQ(result.steps, row.steps);
            // A logged command opened one transaction, a silent one none.
            EXPECT_EQ(result.edits, row.log.empty() ? 0u : 1u);
        }
    }

public:
    // The first object of layer 0.
    std::shared_ptr<Edit::Object> first() { return scene().layers.getEntry(0).objects.front(); }

    // Counts captured entries that come from EditCommand and ignores those of other sources, which
    // may log during the same call.
    static std::size_t commandLines(LogCapture& log)
    {
        std::size_t count = 0;
        for (const auto& entry : log.snapshot()) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            count += entry.source.rfind("Edit::EditCommand::", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // Reads the slot values of the x item in the object's first effect. The cast is unchecked, so
    // the object must have PieceInput as its first effect.
    static std::vector<double> xValues(const std::shared_ptr<Edit::Object>& object)
    {
        const auto& x = static_cast<CommandTest::PieceInput&>(*object->effects.list.front()).x;
        std::vector<double> values;
        for (const auto point : x.points) {
            // Slots are held as scaled integers; dividing by the scale gives the value the other
            // calls work with.
            values.push_back(double(point) / x.scale);
        }
        return values;
    }
};

// With no object given, the command works on the selected or focused objects. A frame qualifies
// when it is neither the first frame of a section nor the last frame of the object. Otherwise the
// target stays as it is, without an undo step.
TEST_F(SectionCommandTest, AddingPointsAtTheCursor)
{
    const auto at = [](std::int32_t frame) {
        return [frame](SectionCommandTest&) { EditCommand::createSection(frame); };
    };
    // The logged num counts targets, not changes: at frame 15 the object 15-30 starts on the
    // cursor and gains nothing, yet num is 3. With no target the command ends before logging.
    check({
        {"inside a section", "L0: 0-99 @50 focus", at(20), "L0: 0-99 @20 @50 focus",
         {line("createSection", "create section frame=20 num=1")}, 1},
        {"on a section's first frame", "L0: 0-99 @50 focus", at(50), "L0: 0-99 @50 focus",
         {line("createSection", "create section frame=50 num=1")}, 0},
        {"on the object's first frame", "L0: 0-99 @50 focus", at(0), "L0: 0-99 @50 focus",
         {line("createSection", "create section frame=0 num=1")}, 0},
        {"on the object's last frame", "L0: 0-99 @50 focus", at(99), "L0: 0-99 @50 focus",
         {line("createSection", "create section frame=99 num=1")}, 0},
        {"every qualifying target, others left alone", "L0: 0-99 sel | L1: 10-19 sel | L2: 15-30 sel", at(15),
         "L0: 0-99 @15 sel | L1: 10-19 @15 sel | L2: 15-30 sel",
         {line("createSection", "create section frame=15 num=3")}, 1},
        {"nothing targeted", "L0: 0-99", at(20), "L0: 0-99", {}, 0},
    });
}

// Given an object, the command moves an unusable frame to a usable one instead of refusing it,
// while the log keeps the frame that was asked for.
TEST_F(SectionCommandTest, AddingAPointToOneObject)
{
    const auto at = [](std::int32_t frame) {
        return [frame](SectionCommandTest& t) { EditCommand::createSection(t.first(), frame); };
    };
    // In 0-99 @50, frame 150 falls to the last section and is pulled back to 98, because 99 is the
    // object's last frame. In 0-9 @1 @2 @3, frame 0 lies in a one-frame section, as do 1 and 2, so
    // the point lands on 4, the first free frame of section 3-9. In 0-2 @1 no frame is free: 1 is
    // a point and 2 is the last frame.
    check({
        {"first frame goes one later", "L0: 10-99", at(10), "L0: 10-99 @11",
         {line("createSection", "create section layer=0 frame=10")}, 1},
        {"past the section's end goes to its last usable frame", "L0: 0-99 @50", at(150), "L0: 0-99 @50 @98",
         {line("createSection", "create section layer=0 frame=150")}, 1},
        {"one-frame sections pass the point on", "L0: 0-9 @1 @2 @3", at(0), "L0: 0-9 @1 @2 @3 @4",
         {line("createSection", "create section layer=0 frame=0")}, 1},
        {"only one-frame sections", "L0: 0-2 @1", at(0), "L0: 0-2 @1",
         {line("createSection", "create section layer=0 frame=0")}, 0},
        {"a long object without points gains its first", "L0: 0-999", at(500), "L0: 0-999 @500",
         {line("createSection", "create section layer=0 frame=500")}, 1},
    });
}

// Points can be removed by section index on a given object, or by cursor frame on the targets.
// Index 1 is the first point, because section 0 begins at the object's own start, which is no
// point and cannot be removed.
TEST_F(SectionCommandTest, RemovingPoints)
{
    const auto index = [](std::int32_t section) {
        return [section](SectionCommandTest& t) { EditCommand::deleteSection(t.first(), section); };
    };
    const auto at = [](std::int32_t frame) {
        return [frame](SectionCommandTest&) { EditCommand::deleteSection(frame); };
    };
    // In the indexed form the logged frame is the object's start, hence 5 for 5-99. In the cursor
    // form the frame must hit a point exactly: at 30 the object 30-39 counts in num=2 but keeps
    // its shape, since 30 is its start.
    check({
        {"point 1", "L0: 0-99 @30 @60", index(1), "L0: 0-99 @60",
         {line("deleteSection", "delete section layer=0 frame=0 section=1")}, 1},
        {"the last point", "L0: 5-99 @30 @60", index(2), "L0: 5-99 @30",
         {line("deleteSection", "delete section layer=0 frame=5 section=2")}, 1},
        {"index past the points", "L0: 0-99 @30 @60", index(3), "L0: 0-99 @30 @60",
         {line("deleteSection", "delete section layer=0 frame=0 section=3")}, 0},
        {"index 0", "L0: 0-99 @30 @60", index(0), "L0: 0-99 @30 @60",
         {line("deleteSection", "delete section layer=0 frame=0 section=0")}, 0},
        {"cursor on a point", "L0: 0-99 @30 @60 sel | L1: 30-39 sel", at(30), "L0: 0-99 @60 sel | L1: 30-39 sel",
         {line("deleteSection", "delete section frame=30 num=2")}, 1},
        {"cursor on the object's first frame", "L0: 0-99 @30 focus", at(0), "L0: 0-99 @30 focus",
         {line("deleteSection", "delete section frame=0 num=1")}, 0},
        {"cursor beside a point", "L0: 0-99 @30 focus", at(31), "L0: 0-99 @30 focus",
         {line("deleteSection", "delete section frame=31 num=1")}, 0},
        {"nothing targeted", "L0: 0-99 @30", at(30), "L0: 0-99 @30", {}, 0},
    });
}

// A new point's slot takes the value the motion has at its frame; a removed
// point's slot leaves every value list.
TEST_F(SectionCommandTest, PointSlotsFollowThePoints)
{
    build("L0: 0-99 @50 focus");
    const auto object = first();
    // A reference into the effect itself, so the later commands are seen through it, and its
    // address serves as the key for looking up the evaluated value.
    auto& x = static_cast<CommandTest::PieceInput&>(*object->effects.list.front()).x;
    x.setMovement(catalog.service->findMovement(L"直線移動").movement.get(), *object);
    // Two sections need three slots: one for the start of each section and one for the object's
    // end. The values are far apart so that a shifted or copied slot is easy to tell.
    for (std::int32_t i = 0; i < 3; ++i) {
        x.setValueAt(1000.0 * i, i);
    }
    ASSERT_EQ(xValues(object), (std::vector<double>{0, 1000, 2000}));
    // Stored in the item's steps of 0.1.
    const double at70 = std::round(
        object->effects.getItemValuesAtFrame(scene().layers, object, 70, false).at(&x).value * 10.0) / 10.0;
    // The strict bounds show that the sample differs from both neighbouring slots. Without that, a
    // command that merely copied a neighbour could pass.
    EXPECT_GT(at70, 1000.0);
    EXPECT_LT(at70, 2000.0);
    EditCommand::createSection(object, 70);
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{50, 70}));
    // The new point has index 2, so its value goes between 1000 and 2000 and the later slot moves
    // up.
    EXPECT_EQ(xValues(object), (std::vector<double>{0, 1000, at70, 2000}));
    // Index 1 is the point at offset 50, so the slot holding 1000 goes and the sampled one stays.
    // Removing the wrong slot would leave the offsets right and the motion wrong, which is why
    // both lists are compared.
    EditCommand::deleteSection(object, 1);
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{70}));
    EXPECT_EQ(xValues(object), (std::vector<double>{0, at70, 2000}));
    // One undo takes back only the deletion, so the slot of 1000 returns and the sampled slot is
    // still there.
    undo.undo();
    EXPECT_EQ(xValues(object), (std::vector<double>{0, 1000, at70, 2000}));
}

// Points P0 … Pn+1, measures and the tests on one object, with the menu
// predicates on it as the focus object.
TEST_F(SectionCommandTest, SectionArithmetic)
{
    // The points are chosen to give a ten-frame section, a one-frame section at 20 and two longer
    // ones, so each boundary kind occurs in one object.
    build("L0: 10-59 @20 @21 @40 focus | L1: 100-102 @101");
    const auto object = first();
    const auto& frame = object->frame;
    // The number of points; sections are numbered 0 to n, one more than there are points.
    const std::int32_t n = 3;
    // P0 is the object's start and the final entry, 60, is one past its last frame 59, so that it
    // closes the last section the way a start would.
    const std::int64_t points[] = {10, 20, 21, 40, 60};
    // The last section's measure is one less than its frames.
    const std::int64_t measures[] = {10, 1, 19, 19};
    // The last section runs from 40 to 59, which is 20 frames, but its measure is 59 - 40 = 19.
    // The others are the distance to the next start, such as 20 - 10 = 10.
    for (std::int32_t k = 0; k <= n; ++k) {
        EXPECT_EQ(frame.getSectionStart(k), points[k]) << k;
        EXPECT_EQ(frame.getSectionSpan(k), measures[k]) << k;
    }
    EXPECT_EQ(std::int64_t(frame.end) + 1, points[n + 1]);

    // Expected answers at one frame. The columns inside and canAdd differ on purpose: inside asks
    // whether the frame itself can take a point, canAdd whether the object has room once the frame
    // has been moved to a usable place.
    struct Case {
        std::int32_t frame;
        std::int32_t section;
        bool inside;
        bool canAdd;
        bool removable;
    };
    // Frames before and after the object belong to its first and last section, so 5 gives section
    // 0 and 70 gives section 3. Frame 39 is inside although it ends its section, since a point
    // there leaves one-frame pieces; 59 is not, because it ends the object.
    const Case cases[] = {
        {5, 0, false, true, false},
        // Enabled although the command removes nothing at the start.
        {10, 0, false, true, true},
        {11, 0, true, true, false},
        {19, 0, true, true, false},
        {20, 1, false, true, true},
        {21, 2, false, true, true},
        {39, 2, true, true, false},
        {40, 3, false, true, true},
        {58, 3, true, true, false},
        {59, 3, false, true, false},
        {70, 3, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(frame.getSectionIndex(c.frame), c.section);
        EXPECT_EQ(object->isInsideSection(c.frame), c.inside);
        EXPECT_EQ(object->canAddSection(c.frame), c.canAdd);
        // The menu predicate follows the cursor command and so matches inside. At 20 it is false
        // although canAddSection is true, since the cursor command does not move the frame.
        EXPECT_EQ(EditCommand::canCreateSection(c.frame), c.inside);
        EXPECT_EQ(EditCommand::canDeleteSection(c.frame), c.removable);
    }

    // Sections of one frame each: nothing to add, nothing to remove.
    const auto small = scene().layers.getEntry(1).objects.front();
    // The menu predicates read the focus object, so it has to be switched before they are asked
    // about the second one.
    scene().view.focusObject = small;
    for (std::int32_t at = 99; at <= 103; ++at) {
        EXPECT_FALSE(small->canAddSection(at)) << at;
        EXPECT_FALSE(EditCommand::canCreateSection(at)) << at;
        EXPECT_FALSE(EditCommand::canDeleteSection(at)) << at;
    }
    // With the focus gone, frames 11 and 20 answer false, although they answered true for adding
    // and removing on the first object.
    scene().view.focusObject.reset();
    EXPECT_FALSE(EditCommand::canCreateSection(11));
    EXPECT_FALSE(EditCommand::canDeleteSection(20));
}

// Each target moves left until it touches its predecessor, or frame 0 when it has none, and the
// later objects of its layer move along.
TEST_F(SectionCommandTest, ClosingLeftGaps)
{
    const auto close = [](SectionCommandTest&) { EditCommand::removeObjectLeftGap(); };
    const auto logged = [](int count) {
        return std::vector<std::string>{line("removeObjectLeftGap", "remove left gap num=" + std::to_string(count))};
    };
    // In the first row the gaps are frames 0-9 and 20-29, ten each. The first target moves by 10,
    // the second by 20, and 50-59, though not selected, by 20 as well to 30-39. Layer 1 has no
    // target and keeps its gap at 0-4. A target without a gap still counts in the logged num.
    check({
        {"two targets on one layer sum their gaps", "L0: 10-19 sel, 30-39 sel, 50-59 | L1: 5-9", close,
         "L0: 0-9, 10-19, 30-39 | L1: 5-9", logged(2), 1},
        {"layers close apart", "L0: 10-19 sel | L1: 20-29, 35-39 sel, 60-69", close,
         "L0: 0-9 | L1: 20-29, 30-34, 55-64", logged(2), 1},
        {"at frame 0", "L0: 0-9 focus, 30-39", close, "L0: 0-9 focus, 30-39", logged(1), 0},
        {"touching its predecessor", "L0: 0-9, 10-19 focus", close, "L0: 0-9, 10-19 focus", logged(1), 0},
        {"nothing targeted", "L0: 10-19", close, "L0: 10-19", {}, 0},
    });
}

// Opens a gap at a frame on all layers, whatever is selected. Objects starting at or after the
// frame move right. One that starts earlier and reaches the frame is lengthened when the flag is
// set and otherwise keeps its range and points.
TEST_F(SectionCommandTest, InsertingEmptyFrames)
{
    const auto insert = [](std::int32_t frame, std::int32_t length, bool stretch) {
        return [=](SectionCommandTest&) { EditCommand::insertNullFrame(frame, length, stretch); };
    };
    const std::vector<std::string> ten = {line("insertNullFrame", "insert null frame length=10")};
    // For 20-79 @40 @60 with 10 frames at 50, the end moves to 89 and the point at 60 to 70, while
    // 40 lies before the frame and stays. An object ending exactly on the frame still counts as
    // reaching it. A length of 0 or less ends the command before it logs or opens a transaction.
    check({
        {"starting at or after the frame move", "L0: 0-49, 50-59 | L1: 20-79 @40 @60 | L3: 70-80", insert(50, 10, false),
         "L0: 0-49, 60-69 | L1: 20-79 @40 @60 | L3: 80-90", ten, 1},
        {"the box lengthens the spanning object and moves its later points",
         "L0: 0-49, 50-59 | L1: 20-79 @40 @60", insert(50, 10, true), "L0: 0-49, 60-69 | L1: 20-89 @40 @70", ten, 1},
        {"a point on the frame moves", "L0: 20-79 @50", insert(50, 10, true), "L0: 20-89 @60", ten, 1},
        {"the object's last frame", "L0: 20-50 @30", insert(50, 10, true), "L0: 20-60 @30", ten, 1},
        {"length 0", "L0: 50-59", insert(50, 0, true), "L0: 50-59", {}, 0},
        {"negative length", "L0: 50-59", insert(50, -5, true), "L0: 50-59", {}, 0},
    });
}

// Ends beyond the model's bound are refused before anything changes.
TEST_F(SectionCommandTest, InsertingEmptyFramesNearTheBound)
{
    constexpr std::int32_t bound = LayerObjectManager::MaxFrame;
    struct Case {
        const char* scene;
        std::int32_t length;
        bool stretch;
        // Null stands for a refused call, which must throw; otherwise this is the scene expected
        // after success.
        const char* after;
    };
    // Both strings need to be named variables, because the table keeps only pointers to their
    // characters.
    const std::string fits = "L0: 0-9, " + std::to_string(bound - 99) + "-" + std::to_string(bound);
    const std::string stretched = "L0: 0-" + std::to_string(bound);
    // Moving 100-199 by bound - 199 puts its last frame exactly on the bound, which is allowed;
    // one frame more is refused. The same length is refused for 0-1000 with lengthening but
    // accepted without it, as the object then does not change.
    const Case cases[] = {
        {"L0: 0-9, 100-199", bound - 199, true, fits.c_str()},
        {"L0: 0-9, 100-199", bound - 198, true, nullptr},
        {"L0: 0-9, 100-199", 2000000000, false, nullptr},
        // Only the lengthening passes the bound.
        {"L0: 0-1000", bound - 1000 + 1, true, nullptr},
        {"L0: 0-1000", bound - 1000 + 1, false, "L0: 0-1000"},
        {"L0: 0-1000", bound - 1000, true, stretched.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " +" + std::to_string(c.length));
        fresh();
        build(c.scene);
        // Taken before the call so that a refusal can be shown to leave the scene, the edit
        // counter and the undo history as they were.
        const std::string before = sceneText();
        const auto edits = Edit::editCounter.load();
        const auto steps = history().steps.size();
        LogCapture log;
        if (c.after == nullptr) {
            try {
                EditCommand::insertNullFrame(50, c.length, c.stretch);
                // Reached only when the call returns normally, so a missing exception fails the
                // row instead of passing unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()).rfind("invalid object range", 0), 0u) << error.what();
            }
            EXPECT_EQ(sceneText(), before);
            EXPECT_EQ(commandLines(log), 0u);
            EXPECT_EQ(Edit::editCounter.load(), edits);
            EXPECT_EQ(history().steps.size(), steps);
        } else {
            EditCommand::insertNullFrame(50, c.length, c.stretch);
            EXPECT_EQ(sceneText(), c.after);
            // An accepted call logs once even in the row where no object moves or grows.
            EXPECT_EQ(commandLines(log), 1u);
        }
    }
}

// The given length applies to each target and is limited by what fits: at least 1, at least two
// frames for an object without points, and no further than the next object on the layer.
TEST_F(SectionCommandTest, ChangingObjectLengths)
{
    const auto length = [](std::int32_t frames) {
        return [frames](SectionCommandTest&) { EditCommand::changeObjectLength(frames); };
    };
    // The logged length is the request after raising it to 1, before the other limits: -4 is
    // logged as 1, but 100 stays 100 although the neighbour allows 20 frames.
    const auto logged = [](int count, int frames) {
        return std::vector<std::string>{line("changeObjectLength", "change object length num=" + std::to_string(count)
                                                                       + " length=" + std::to_string(frames))};
    };
    // Points keep their relative place, with fractions cut off. In 5-99 @20 the point's offset is
    // 15 of 95 frames; at 30 frames it falls between 4 and 5, becomes 4 and gives frame 9.
    check({
        {"length 1 without points keeps two frames", "L0: 10-19 focus", length(1), "L0: 10-11 focus", logged(1, 1), 1},
        {"below 1 reads as 1", "L0: 10-19 focus", length(-4), "L0: 10-11 focus", logged(1, 1), 1},
        {"the next object limits it", "L0: 0-9 focus, 20-29", length(100), "L0: 0-19 focus, 20-29", logged(1, 100), 1},
        {"points scale", "L0: 0-99 @50 focus", length(51), "L0: 0-50 @25 focus", logged(1, 51), 1},
        {"every target", "L0: 0-9 sel | L1: 5-99 @20 sel", length(30), "L0: 0-29 sel | L1: 5-34 @9 sel",
         logged(2, 30), 1},
        {"the same length", "L0: 10-19 focus", length(10), "L0: 10-19 focus", logged(1, 10), 0},
        {"nothing targeted", "L0: 10-19", length(5), "L0: 10-19", {}, 0},
    });
}

// Changing one section shifts the later points and the object's end by the same difference, so the
// other sections keep their lengths.
TEST_F(SectionCommandTest, ChangingSectionLengths)
{
    const auto length = [](std::int32_t section, std::int32_t frames) {
        return [=](SectionCommandTest& t) { EditCommand::changeSectionLength(t.first(), section, frames); };
    };
    const auto logged = [](int section, int frames) {
        return std::vector<std::string>{line("changeSectionLength", "change section length section="
                                                                        + std::to_string(section)
                                                                        + " length=" + std::to_string(frames))};
    };
    // Shrinking section 1 of 0-99 @30 @60 from 30 to 10 frames moves 60 to 40 and 99 to 79. With
    // the next object at 110 there are 10 frames of room, so a request for 100 takes the first
    // section from 30 to 40 only. A section index out of range ends the command without a log
    // line.
    check({
        {"an inner section shrinks", "L0: 0-99 @30 @60", length(1, 10), "L0: 0-79 @30 @40", logged(1, 10), 1},
        {"the first section grows", "L0: 0-99 @30 @60", length(0, 40), "L0: 0-109 @40 @70", logged(0, 40), 1},
        {"below 1 reads as 1", "L0: 0-99 @30 @60", length(0, 0), "L0: 0-70 @1 @31", logged(0, 1), 1},
        // The dialog shows the last section's measure, one less than its frames.
        {"the last section's shown value", "L0: 0-99 @30 @60", length(2, 39), "L0: 0-99 @30 @60", logged(2, 39), 0},
        {"the next object limits it", "L0: 0-99 @30, 110-119", length(0, 100), "L0: 0-109 @40, 110-119",
         logged(0, 100), 1},
        {"a section past the last", "L0: 0-99 @30 @60", length(3, 10), "L0: 0-99 @30 @60", {}, 0},
        {"a negative section", "L0: 0-99 @30 @60", length(-1, 10), "L0: 0-99 @30 @60", {}, 0},
    });
}

// The forms that ask: the length dialog shows the current length under the
// command's title, and its answer runs the command.
class SectionDialogTest : public SectionCommandTest {
protected:
    // Qt widgets need an application object, so it has to exist before the first dialog is
    // created.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }
    SectionDialogTest()
    {
        // The catalogue's style has no fonts; dialogs need the control font.
        auto& style = *System::Singleton<Setting::SettingService>::getInstance();
        style.font.getValue("Control").text = "12";
    }
    // The driver captures this fixture, so it must be removed before the fixture goes away.
    ~SectionDialogTest() override { Platform::Ui::setDialogDriver({}); }

    // The driver records the title and the frames box, types `frames` there
    // unless empty, unticks the stretch box when asked and ends with `command`.
    void answer(const std::wstring& frames, bool untick, int command)
    {
        // Cleared here and not in the driver, so the list stays empty when the command opens no
        // dialog, which a test can then check.
        shown.clear();
        // The arguments are captured by value because the driver runs later, after this function
        // has returned.
        Platform::Ui::setDialogDriver([=, this](QDialog& window) {
            const auto inputs = Platform::Ui::dialogInputs(window);
            shown.push_back(window.windowTitle().toStdWString());
            // Read before anything is typed, so it holds the value the dialog offered.
            shown.push_back(Platform::Ui::controlText(inputs.at(1)));
            // A third input exists only in the dialog with the stretch box. Its state is recorded
            // before the click and so shows the default.
            if (inputs.size() > 2) {
                auto* box = qobject_cast<QCheckBox*>(inputs[2]);
                shown.push_back(box != nullptr && box->isChecked() ? L"ticked" : L"unticked");
                if (untick && box != nullptr) {
                    box->click();
                }
            }
            if (!frames.empty()) {
                Platform::Ui::setControlText(inputs[1], frames);
            }
            // Comes last, since it ends the dialog and the inputs must be filled in by then.
            Platform::Ui::pressDialogCommand(window, command);
        });
    }

    // Title, offered frame count and, where there is one, the state of the box, in that order.
    std::vector<std::wstring> shown;
};

// "指定時間に移動" shows the cursor frame and moves the cursor to the answer,
// clamped to the scene; Cancel leaves it.
TEST_F(SectionDialogTest, MoveCursorToTime)
{
    struct Case {
        const char* name;
        std::wstring typed;
        int button;
        std::int32_t cursorAfter;
    };
    const Case cases[] = {
        {"a frame inside", L"45", 6, 45},
        {"cancelled", L"45", 2, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.typed, false, c.button);
        fresh();
        // The last argument puts the cursor on frame 10, which is the number the dialog is then
        // expected to offer.
        const auto result = run("L0: 0-99", [] { EditCommand::moveCursorToTime(); }, 10);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"指定時間に移動", L"10"}));
        EXPECT_EQ(result.cursor, c.cursorAfter);
        // Moving the cursor is not an edit and leaves nothing to undo.
        EXPECT_EQ(result.steps, 0u);
    }
    // Past the last frame: the cursor stops on it.
    answer(L"100000", false, 6);
    fresh();
    const auto result = run("L0: 0-99", [] { EditCommand::moveCursorToTime(); }, 10);
    EXPECT_EQ(result.cursor, 99) << "the scene ends with its object";
}

TEST_F(SectionDialogTest, AskedLengths)
{
    struct Case {
        const char* name;
        const char* scene;
        std::function<void(SectionCommandTest&)> command;
        std::wstring typed;
        bool untick;
        int button;
        // Empty when no dialog may open, as for an object length without a target.
        std::vector<std::wstring> shown;
        const char* after;
        std::size_t logLines;
    };
    // These use the overloads without a length, which ask for it; the insertion frame and the
    // section index are still given by the caller.
    const auto insert = [](SectionCommandTest&) { EditCommand::insertNullFrame(50); };
    const auto objectLength = [](SectionCommandTest&) { EditCommand::changeObjectLength(); };
    const auto lastSection = [](SectionCommandTest& t) { EditCommand::changeSectionLength(t.first(), 2); };
    // An empty typed text accepts the offered value. For the last section that is 99 - 60 = 39,
    // and typing 9 moves the end to 60 + 9 = 69. Accepting an unchanged length still logs, while
    // cancelling or inserting 0 frames does not.
    const Case cases[] = {
        {"insert with the box", "L0: 0-49, 50-59 | L1: 20-79", insert, L"10", false, 6,
         {L"空のフレームを挿入", L"0", L"ticked"}, "L0: 0-49, 60-69 | L1: 20-89", 1},
        {"insert without the box", "L0: 0-49, 50-59 | L1: 20-79", insert, L"10", true, 6,
         {L"空のフレームを挿入", L"0", L"ticked"}, "L0: 0-49, 60-69 | L1: 20-79", 1},
        {"insert of 0", "L0: 50-59", insert, L"", false, 6, {L"空のフレームを挿入", L"0", L"ticked"}, "L0: 50-59", 0},
        {"insert cancelled", "L0: 50-59", insert, L"10", false, 2, {L"空のフレームを挿入", L"0", L"ticked"},
         "L0: 50-59", 0},
        {"object length", "L0: 10-19 focus", objectLength, L"5", false, 6, {L"オブジェクトの長さを変更", L"10"},
         "L0: 10-14 focus", 1},
        {"object length of nothing asks nothing", "L0: 10-19", objectLength, L"5", false, 6, {}, "L0: 10-19", 0},
        // The last section shows its measure; taking it changes nothing.
        {"last section", "L0: 0-99 @30 @60", lastSection, L"", false, 6, {L"区間の長さを変更", L"39"},
         "L0: 0-99 @30 @60", 1},
        {"last section shortened", "L0: 0-99 @30 @60", lastSection, L"9", false, 6, {L"区間の長さを変更", L"39"},
         "L0: 0-69 @30 @60", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.typed, c.untick, c.button);
        fresh();
        const auto result = run(c.scene, [&] { c.command(*this); });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(result.scene, c.after);
        EXPECT_EQ(result.log.size(), c.logLines);
    }
}

}  // namespace

}  // namespace section_command_test
