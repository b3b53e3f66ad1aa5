/*
 * Checks that the command spreads the existing midpoints of one given object evenly over its
 * length without changing their number or the object's range. Each row empties the scene, builds
 * it from text and compares scene, log, undo steps and transactions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandHarness.h"
#include "command/EditCommand.h"

namespace {

using Edit::EditCommand;

class SectionSpaceEvenlyTest : public CommandTest::CommandHarness {
protected:
    // Clears selection and focus before the layers, so a row starts without targets left by the
    // one before.
    void fresh()
    {
        edit.clearSelection(false);
        scene().view.focusObject.reset();
        scene().layers.clear();
    }
};

// Midpoint k goes to k * frames / (midpoints + 1), rounded down and counted from the object's
// start. For 6 frames and 3 midpoints that gives 1.5, 3 and 4.5, so 1, 3 and 4; rounding a common
// step first would give 1, 2 and 3.
TEST_F(SectionSpaceEvenlyTest, MidpointsSpreadOverTheObject)
{
    struct Row {
        const char* name;
        const char* scene;
        const char* after;
        std::size_t steps;
    };
    const std::string logged = "INFO|Edit::EditCommand::changeSectionSpaceEvenly|change section space evenly";
    const Row rows[] = {
        {"10 frames, 2 midpoints", "L0: 0-9 @1 @2", "L0: 0-9 @3 @6", 1},
        {"offsets count from the start", "L0: 100-109 @108 @109", "L0: 100-109 @103 @106", 1},
        {"one midpoint goes to the half", "L0: 0-89 @30", "L0: 0-89 @45", 1},
        {"no midpoint changes nothing", "L0: 0-9", "L0: 0-9", 0},
        {"already even leaves no step", "L0: 0-9 @3 @6", "L0: 0-9 @3 @6", 0},
        {"one-frame sections", "L0: 0-5 @1 @2 @3", "L0: 0-5 @1 @3 @4", 1},
        // As many midpoints as the object allows: every frame stays a point.
        {"every frame a point", "L0: 0-3 @1 @2 @3", "L0: 0-3 @1 @2 @3", 0},
        {"uneven division rounds down", "L0: 0-6 @5 @6", "L0: 0-6 @2 @4", 1},
        {"only the given object", "L0: 0-9 @1 @2 | L1: 0-9 @1 @2 sel", "L0: 0-9 @3 @6 | L1: 0-9 @1 @2 sel", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        const auto result = run(row.scene, [this] {
            EditCommand::changeSectionSpaceEvenly(scene().layers.getEntry(0).objects.front());
        });
        EXPECT_EQ(result.scene, row.after);
        // The line is logged and one transaction opened in each row, even when the points already
        // fit; only the undo step depends on a real change.
        EXPECT_EQ(result.log, std::vector<std::string>{logged});
        EXPECT_EQ(result.steps, row.steps);
        EXPECT_EQ(result.edits, 1u);
    }
}

// A null object ends the command before the log line and the transaction.
TEST_F(SectionSpaceEvenlyTest, WithoutAnObjectNothingHappens)
{
    const auto result = run("L0: 0-9 @1 @2", [] { EditCommand::changeSectionSpaceEvenly(nullptr); });
    EXPECT_EQ(result.scene, "L0: 0-9 @1 @2");
    EXPECT_TRUE(result.log.empty());
    EXPECT_EQ(result.edits, 0u);
}

}  // namespace
