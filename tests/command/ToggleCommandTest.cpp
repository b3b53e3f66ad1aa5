/*
 * Runs the commands that switch object flags and effect marks, and checks the flags, the log, the
 * undo steps and the panel notices each one leaves. A table gives the scene, the starting flags
 * and the expected outcome; for every row the loop sets the flags on the built objects, picks the
 * target and runs the command through the harness. Panel hooks are replaced by functions that only
 * note they were called. Other objects in the scene must come out with the flags they started
 * with.
 */
#include "command/CommandHarness.h"

#include "core/ScopedHooks.h"
#include "project/ProjectHooks.h"

#include <string>
#include <vector>

namespace toggle_command_test {

namespace {

using Edit::EditCommand;

// Builds a whole log entry, for example "INFO|Edit::EditCommand::setLockEffect|" followed by the
// message, so level, source and wording are all compared.
std::string line(const char* command, const std::string& message)
{
    return std::string("INFO|Edit::EditCommand::") + command + "|" + message;
}

// The object's clipping, camera and group-control flags, then each effect's disabled and locked marks.
std::string flags(const Edit::Object& object)
{
    // Each flag has a fixed position, with a dot for off. "ck. .. d." reads as clipping and camera
    // on, group control off, the first effect unmarked and the second disabled. The test relies on
    // these positions when it sets the starting flags and when it cuts off the first three
    // characters.
    std::string text = std::string(object.clipping ? "c" : ".") + (object.camera ? "k" : ".") +
                       (object.groupControl ? "g" : ".");
    for (const auto& effect : object.effects.list) {
        text += std::string(" ") + (effect->disable ? "d" : ".") + (effect->lock ? "l" : ".");
    }
    return text;
}

class ToggleCommandTest : public CommandTest::CommandHarness {
protected:
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
};

// The start flags are applied to all objects of the scene, so they are also what the untouched
// ones must still show at the end. A command that is refused has an empty log and no steps.
struct Row {
    const char* name;
    const char* scene;
    // Flags to start from, in the form of flags() for the object's three flags.
    const char* start;
    std::function<void(const std::shared_ptr<Edit::Object>& object)> command;
    const char* after;
    std::vector<std::string> log;
    std::size_t steps;
    // What the change tells the panels: the blocks rebuilt, or their checks and rows refreshed.
    bool effectsChanged;
};

TEST_F(ToggleCommandTest, EachToggleIsOneLoggedStepOnTheTargetObjectOnly)
{
    // In an "av" object, effect 0 is the input and effect 1 its output: locking the first marks
    // both, locking the second marks one. Clipping and camera push each other out only when one is
    // turned on, so ".kg" becomes "c.g", while turning one off leaves the other alone. Some rows
    // start with both on, which is possible because the flags are written directly and not by the
    // commands.
    const std::vector<Row> rows = {
        {"an effect off", "L2: 5-9 av | L3: 5-9 av", "ck.",
         [this](const auto& object) {
             EditCommand::setEnableEffect(object, object->effects.list[1], false);
         },
         "ck. .. d.", {line("setEnableEffect", "set enable effect [テスト映像出力] layer=2 frame=5 enable=0")}, 1,
         false},
        {"an input locks its output too", "L0: 0-9 av", "ck.",
         [this](const auto& object) { EditCommand::setLockEffect(object, object->effects.list[0], true); },
         "ck. .l .l", {line("setLockEffect", "set lock effect [テスト動画] layer=0 frame=0 lock=1")}, 1, false},
        {"an output locks alone", "L0: 0-9 av", "ck.",
         [this](const auto& object) { EditCommand::setLockEffect(object, object->effects.list[1], true); },
         "ck. .. .l", {line("setLockEffect", "set lock effect [テスト映像出力] layer=0 frame=0 lock=1")}, 1, false},
        {"clipping on turns the camera off", "L0: 0-9 av", ".kg",
         [this](const auto& object) { EditCommand::setEnableClippingObject(object, true); }, "c.g .. ..",
         {line("setEnableClippingObject", "set enable clipping layer=0 frame=0 enable=1")}, 1, true},
        {"camera on turns clipping off", "L1: 3-9 av", "c.g",
         [this](const auto& object) { EditCommand::setEnableCameraObject(object, true); }, ".kg .. ..",
         {line("setEnableCameraObject", "set enable camera layer=1 frame=3 enable=1")}, 1, true},
        {"clipping off changes only clipping", "L0: 0-9 av", "c.g",
         [this](const auto& object) { EditCommand::setEnableClippingObject(object, false); }, "..g .. ..",
         {line("setEnableClippingObject", "set enable clipping layer=0 frame=0 enable=0")}, 1, true},
        {"camera off changes only the camera", "L0: 0-9 av", ".kg",
         [this](const auto& object) { EditCommand::setEnableCameraObject(object, false); }, "..g .. ..",
         {line("setEnableCameraObject", "set enable camera layer=0 frame=0 enable=0")}, 1, true},
        {"group control", "L0: 0-9 av", "ckg",
         [this](const auto& object) { EditCommand::setEnableGroupObject(object, false); }, "ck. .. ..",
         {line("setEnableGroupObject", "set enable group layer=0 frame=0 enable=0")}, 1, true},
        {"no object does nothing", "L0: 0-9 av", "ckg",
         [this](const auto&) { EditCommand::setEnableClippingObject(nullptr, true); }, "ckg .. ..", {}, 0, false},
        {"an effect of another object does nothing", "L0: 0-9 av | L1: 0-9 av", "ckg",
         [this](const auto& object) {
             // The effect comes from the object on layer 1 while the target is on layer 0, so the
             // pair does not match and nothing may change or be logged.
             EditCommand::setEnableEffect(object, objectAt(1, 0)->effects.list[0], false);
         },
         "ckg .. ..", {}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scene().layers.clear();
        std::shared_ptr<Edit::Object> target;
        std::vector<std::shared_ptr<Edit::Object>> changed;
        // Has to be set before run is called: the objects exist only once run has built the scene,
        // and the command needs the target found here.
        prepare = [&] {
            const std::string start = row.start;
            for (const auto& entry : scene().layers.entries) {
                for (const auto& object : entry->objects) {
                    object->clipping = start[0] == 'c';
                    object->camera = start[1] == 'k';
                    object->groupControl = start[2] == 'g';
                    // The first object met becomes the target, so in a scene with layers 2 and 3
                    // it is the one on layer 2.
                    if (!target) {
                        target = object;
                    }
                }
            }
        };
        // Declared inside the loop, so a notice from one row cannot count for the next.
        bool rebuilt = false;
        bool refreshed = false;
        project->rebuildBlocks = [&] { rebuilt = true; };
        // The panel is said to show any object, so a refresh is not held back because the target
        // is out of view.
        project->showsObject = [] { return true; };
        project->refreshBlocks = [&] { refreshed = true; };
        bool rebuiltByCommand = false;
        bool refreshedByCommand = false;
        // Undo and redo follow the command: what the command itself told the panels.
        const auto result = run(row.scene, [&] {
            // The target is captured by reference and read only now, after the preparation has
            // filled it in.
            row.command(target);
            rebuiltByCommand = rebuilt;
            refreshedByCommand = refreshed;
        });
        EXPECT_EQ(result.log, row.log);
        EXPECT_EQ(result.steps, row.steps);
        EXPECT_EQ(flags(*target), row.after);
        // A changed object is expected to cause exactly one of the two notices, a rebuild or a
        // refresh. Rows without a step are not checked for either.
        if (row.steps == 1) {
            EXPECT_EQ(rebuiltByCommand, row.effectsChanged);
            EXPECT_EQ(refreshedByCommand, !row.effectsChanged);
        }
        // The other objects keep their flags.
        for (const auto& entry : scene().layers.entries) {
            for (const auto& object : entry->objects) {
                if (object != target) {
                    // Only the three object flags are compared, as the start text says nothing
                    // about effects. With a single object in the scene there is nothing to
                    // compare.
                    EXPECT_EQ(flags(*object).substr(0, 3), row.start);
                }
            }
        }
    }
}

}  // namespace

}  // namespace toggle_command_test
