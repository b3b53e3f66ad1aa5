/*
 * Runs the media commands of the edit service (move, zoom, rotate, fit to the screen, face front)
 * against small scenes and reads the effect values back. The tests are tables: a row gets a fresh
 * scene built from text, most rows then swap the object's second effect for an output the test
 * holds, and one command runs through the harness. The swap has to come after the build and before
 * the run, because the checks read the very output that the command changed. Beside the values,
 * the rows compare the number of opened edits with the number of undo steps, which differ when a
 * command finds nothing to change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "command/EditCommand.h"
#include "core/ScopedHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/MovementLookup.h"
#include "effect/movement/SpeedMove.h"
#include "effect/movement/TeleportationMove.h"
#include "effect/object/MoveEffect.h"
#include "effect/object/MoveRotateEffect.h"
#include "effect/object/VideoOutput.h"
#include "project/ProjectHooks.h"

namespace {

using Edit::EditCommand;

// A control that moves what it acts on, so that it stands first in its object.
class MoveControl : public Effect::MoveEffect {
public:
    // Members are already built when the constructor body runs, so the base class gets the address
    // of a finished group.
    MoveControl() : MoveEffect(L"テスト移動制御", Effect::EffectKind::Control, Effect::EffectMedia::Video)
    {
        positionGroup = &position;
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<MoveControl>(); }

    // X and Y stand before the group because members are built in declaration order and the
    // group's constructor receives their addresses.
    Effect::EffectItemNumber x{items, L"X", 0.0, -10000.0, 10000.0, 0.1};
    Effect::EffectItemNumber y{items, L"Y", 0.0, -10000.0, 10000.0, 0.1};
    Effect::EffectItemNumberGroup position{items, L"Group", {&x, &y}};
};

// The pointers serve for identity checks alone and are not followed, so a record does not keep the
// object or the effect alive.
struct FaceCall {
    const Edit::Object* object;
    const Effect::EffectBase* effect;
    std::int32_t section;
};

// Remembers what it was asked to face front with.
class FacingOutput : public Effect::MoveRotateEffect {
public:
    FacingOutput() : MoveRotateEffect(L"テスト回転出力", Effect::EffectKind::Output, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<FacingOutput>(); }
    // Records the call and changes nothing, which is why a row that reaches it still counts no
    // edit. The effect arrives as an argument besides being the callee, so the test can check that
    // both are the same.
    void faceFront(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<MoveRotateEffect>& effect,
                   std::int32_t section) override
    {
        calls.push_back({object.get(), effect.get(), section});
    }
    // Held per instance rather than static, so the new output of each row starts with no calls.
    std::vector<FaceCall> calls;
};

// Returns one value per stored point in point order, so comparing the whole vector also checks how
// many points the item has.
std::vector<double> pointsOf(const Effect::EffectItemNumber& item)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < item.points.size(); ++i) {
        values.push_back(item.getPointValueDouble(std::int32_t(i)));
    }
    return values;
}

class MediaCommandTest : public CommandTest::CommandHarness {
protected:
    // Increments before use, so the first fresh scene has id 101. A row therefore does not meet
    // the objects that the row before it left behind.
    void freshScene() { edit.setCurrentScene(++sceneId_, false); }

    // The media object of the scene text, drawn by the standard drawing.
    std::shared_ptr<Effect::VideoOutput> drawWithStandardOutput(std::int32_t layer, std::int32_t start)
    {
        auto output = std::make_shared<Effect::VideoOutput>();
        // An object written with "av" holds its input at index 0 and its output at index 1. For an
        // object with a single effect at(1) throws, so callers pass only objects that have an
        // output.
        objectAt(layer, start)->effects.list.at(1) = output;
        return output;
    }

    // Runs the command on a scene already built, with undo and redo checked as the harness does.
    CommandTest::Result runBuilt(const std::function<void()>& command) { return run("", command); }

    // The tests hand out the addresses of these movements, and static storage keeps them valid
    // longer than any scene a test builds.
    static inline Effect::LinearMove linear;
    static inline Effect::TeleportationMove teleport;
    static inline Effect::SpeedMove speed;

private:
    std::int32_t sceneId_ = 100;
};

// The change is the direction times mediaMoveDelta: with dx 1 and a delta of 10, X goes from 1, 2,
// 3 to 11, 12, 13. Which points take part depends on the movement, so teleport leaves the last one
// at 3 and the per-frame speed changes the first alone.
TEST_F(MediaCommandTest, MovesChangeEveryValueTheMovementUses)
{
    struct Row {
        const char* name;
        Effect::MovementBase* movement;
        std::int32_t dx;
        std::int32_t dy;
        std::vector<double> x;
        std::vector<double> y;
    };
    // X holds 1, 2, 3 and Y 5, 6, 7 at the start, the point at 50 and the end.
    const Row rows[] = {
        {"right, straight line", &linear, 1, 0, {11, 12, 13}, {5, 6, 7}},
        {"up, straight line", &linear, 0, -1, {1, 2, 3}, {-5, -4, -3}},
        {"left, teleport: never the end point", &teleport, -1, 0, {-9, -8, 3}, {5, 6, 7}},
        {"down, amount per frame: only the first point", &speed, 0, 1, {1, 2, 3}, {15, 6, 7}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        freshScene();
        edit.settings.mediaMoveDelta = 10;
        // The section point at 50 gives the object two sections and so three points: start, 50 and
        // end.
        build("L0: 0-99 @50 av focus");
        const auto output = drawWithStandardOutput(0, 0);
        // Must come before the values, since it gives the item the points that indexes 1 and 2
        // refer to. It is set on X alone, yet Y is expected to have three points and to follow the
        // same movement.
        output->x.setMovement(row.movement, *objectAt(0, 0));
        for (std::int32_t i = 0; i < 3; ++i) {
            output->x.setValueAt(1.0 + i, i);
            output->y.setValueAt(5.0 + i, i);
        }
        const auto result = runBuilt([&row] { EditCommand::moveMedia(row.dx, row.dy); });
        EXPECT_EQ(pointsOf(output->x), row.x);
        EXPECT_EQ(pointsOf(output->y), row.y);
        EXPECT_TRUE(result.log.empty()) << "media adjustments write no log line";
        EXPECT_EQ(result.steps, 1u);
        EXPECT_EQ(result.edits, 1u);
    }
}

// Zoom stops at 0 instead of going negative: from 2 with a delta of 5 it ends at 0, not at -3.
// Rotation does go below 0, so one step left from 0 with a delta of 15 gives -15.
TEST_F(MediaCommandTest, ZoomAndRotateStepsStayInTheirRange)
{
    struct Row {
        const char* name;
        std::function<void(Edit::EditSettings&)> settings;
        std::function<void()> command;
        double zoomBefore;
        double zoomAfter;
        double rotationAfter;
        // Expected undo steps. Zooming out at 0 changes no value and leaves none, although the
        // command still opens its edit.
        std::size_t steps;
    };
    const Row rows[] = {
        {"zoom in", [](auto&) {}, [] { EditCommand::zoomMedia(1); }, 100.0, 101.0, 0.0, 1},
        {"zoom in by the setting", [](auto& s) { s.mediaZoomDelta = 5; }, [] { EditCommand::zoomMedia(1); }, 100.0,
         105.0, 0.0, 1},
        {"zoom out at 0 stays 0", [](auto&) {}, [] { EditCommand::zoomMedia(-1); }, 0.0, 0.0, 0.0, 0},
        {"zoom out near 0 stops at 0", [](auto& s) { s.mediaZoomDelta = 5; }, [] { EditCommand::zoomMedia(-1); }, 2.0,
         0.0, 0.0, 1},
        {"rotate right", [](auto& s) { s.mediaRotateDelta = 15; }, [] { EditCommand::rotateMedia(1); }, 100.0,
         100.0, 15.0, 1},
        {"rotate left", [](auto& s) { s.mediaRotateDelta = 15; }, [] { EditCommand::rotateMedia(-1); }, 100.0,
         100.0, -15.0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        freshScene();
        // Drops the deltas of the row before. The first row relies on this, as its zoom from 100
        // to 101 comes from the default delta.
        edit.settings.reset();
        row.settings(edit.settings);
        build("L0: 0-99 av focus");
        const auto output = drawWithStandardOutput(0, 0);
        output->zoom.setValueAt(row.zoomBefore, 0);
        const auto result = runBuilt(row.command);
        EXPECT_EQ(output->zoom.getPointValueDouble(0), row.zoomAfter);
        EXPECT_EQ(output->rotationZ.getPointValueDouble(0), row.rotationAfter);
        // Zooming and rotating must leave the position alone.
        EXPECT_EQ(output->x.getPointValueDouble(0), 0.0);
        EXPECT_EQ(result.steps, row.steps);
        EXPECT_EQ(result.edits, 1u);
    }
}

// A move needs a focus object with an effect that can move. Selection alone is not enough, and
// neither is an input or an output without a position.
TEST_F(MediaCommandTest, WhatMovesTheObject)
{
    struct Row {
        const char* name;
        const char* scene;
        // Replaces the effects of the object at L0 frame 0; empty keeps the scene's.
        std::function<void(Edit::Object&)> effects;
        // Serves as the expected step count as well, because here an opened edit changes
        // something.
        std::size_t edits;
    };
    // Lives outside the rows because the first row's function captures it by reference and fills
    // it. The loop resets it, so the later rows skip the value checks.
    std::shared_ptr<MoveControl> control;
    const Row rows[] = {
        {"a first effect that moves, without input", "L0: 0-99 focus",
         [&control](Edit::Object& object) {
             control = std::make_shared<MoveControl>();
             object.effects.list = {control};
         },
         1},
        {"no focus object", "L0: 0-99 av sel", {}, 0},
        {"an input without a drawing effect", "L0: 0-99 focus", {}, 0},
        {"an output that does not move", "L0: 0-99 av focus", {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        freshScene();
        edit.settings.mediaMoveDelta = 3;
        control.reset();
        build(row.scene);
        // An empty std::function tests false, and the object then keeps the effects that the scene
        // text gave it.
        if (row.effects) {
            row.effects(*objectAt(0, 0));
        }
        const auto result = runBuilt([] { EditCommand::moveMedia(1, 1); });
        EXPECT_EQ(result.edits, row.edits);
        EXPECT_EQ(result.steps, row.edits);
        if (control) {
            EXPECT_EQ(control->x.getPointValueDouble(0), 3.0);
            EXPECT_EQ(control->y.getPointValueDouble(0), 3.0);
        }
    }
}

// The fitting zoom is the smaller of the two side ratios in percent. For 1080 by 1920 in a 1920 by
// 1080 scene the ratios are 177.8 and 56.25, so 56.25 wins; for 3840 by 1080 they are 50 and 100,
// so the width decides.
TEST_F(MediaCommandTest, FitToTheScreen)
{
    struct Row {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
        // Below 0: cannot be fitted.
        double zoom;
    };
    const Row rows[] = {
        {"wide and larger", 3840, 2160, 50.0},
        {"tall", 1080, 1920, 56.25},
        {"smaller", 960, 540, 200.0},
        {"wider than the scene's shape", 3840, 1080, 50.0},
        {"no media size", 0, 0, -1.0},
        {"no height", 640, 0, -1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        freshScene();
        scene().width = 1920;
        scene().height = 1080;
        // Packs the size into one number, height in the upper 16 bits and width in the lower 16.
        // The shift binds tighter than the or, so no brackets are needed. The member is static, so
        // each row has to set it again.
        CommandTest::MediaInput::mediaSize = row.height << 16 | row.width;
        // Two section points make three sections and four points, so indexes 0 to 3 exist once an
        // item has a movement.
        build("L0: 0-99 @40 @70 av focus");
        const auto object = objectAt(0, 0);
        const auto output = drawWithStandardOutput(0, 0);
        // Several values, other movements and the items fitting leaves alone.
        output->x.setMovement(&linear, *object);
        output->x.setValueAt(5.0, 1);
        output->centerX.setMovement(&teleport, *object);
        output->centerX.setValueAt(7.0, 2);
        output->aspect.setValueAt(20.0, 0);
        output->rotationY.setMovement(&linear, *object);
        output->rotationY.setValueAt(30.0, 3);
        output->alpha.setMovement(&linear, *object);
        output->alpha.setValueAt(40.0, 2);
        // Text snapshots let one comparison cover the movement together with all the points.
        const std::string alphaBefore = output->alpha.toString();
        const std::string blendBefore = output->blend.toString();

        // Asked before the run, so the answer is about the object as it was set up.
        const bool can = EditCommand::canFitMediaToScreen();
        const auto result = runBuilt([] { EditCommand::fitMediaToScreen(); });
        EXPECT_TRUE(result.log.empty());
        if (row.zoom < 0.0) {
            EXPECT_FALSE(can);
            EXPECT_EQ(result.edits, 0u);
            // Four points show that X still has its movement, so a refused fit has not reset
            // anything.
            EXPECT_EQ(output->x.points.size(), 4u);
            continue;
        }
        EXPECT_TRUE(can);
        EXPECT_EQ(result.steps, 1u);
        EXPECT_EQ(result.edits, 1u);
        // The items that fitting resets. Alpha and blend are left out and compared with their
        // snapshots instead.
        Effect::EffectItemNumber* const fitted[] = {
            &output->x,         &output->y,         &output->z,         &output->centerX,
            &output->centerY,   &output->centerZ,   &output->rotationX, &output->rotationY,
            &output->rotationZ, &output->aspect,    &output->zoom,
        };
        for (const auto* item : fitted) {
            SCOPED_TRACE(System::wideToUtf8(item->name));
            EXPECT_EQ(item->movement, Effect::MovementLookup::getNoMove());
            // Exactly one point must remain, holding the new zoom for the zoom item and 0 for the
            // other ten.
            EXPECT_EQ(pointsOf(*item), std::vector<double>{item == &output->zoom ? row.zoom : 0.0});
        }
        EXPECT_EQ(output->alpha.toString(), alphaBefore);
        EXPECT_EQ(output->blend.toString(), blendBefore);
    }
}

// Selected objects come before the focus object: with L0 selected and L1 focused, the fit goes to
// L0.
TEST_F(MediaCommandTest, FitNeedsAMediaInputAndTheStandardDrawing)
{
    struct Row {
        const char* name;
        const char* scene;
        bool standardDrawing;
        // The layer of the object that is fitted; below 0 none is.
        std::int32_t fitted;
    };
    const Row rows[] = {
        {"the first selected object before the focus", "L0: 0-99 av sel | L1: 0-99 av focus", true, 0},
        {"the focus without a selection", "L0: 0-99 av | L1: 0-99 av focus", true, 1},
        {"another output", "L0: 0-99 av focus", false, -1},
        {"an input alone", "L0: 0-99 focus", false, -1},
        {"nothing targeted", "L0: 0-99 av", true, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        freshScene();
        CommandTest::MediaInput::mediaSize = 2160u << 16 | 3840u;
        build(row.scene);
        std::vector<std::shared_ptr<Effect::VideoOutput>> outputs;
        // Walks the layers from 0 until one has no object at frame 0. The flag is tested first, so
        // a row without standard drawing never reaches at(1), which would throw for an input
        // alone.
        for (std::int32_t layer = 0; row.standardDrawing && objectAt(layer, 0); ++layer) {
            outputs.push_back(drawWithStandardOutput(layer, 0));
        }
        EXPECT_EQ(EditCommand::canFitMediaToScreen(), row.fitted >= 0);
        const auto result = runBuilt([] { EditCommand::fitMediaToScreen(); });
        EXPECT_EQ(result.edits, row.fitted >= 0 ? 1u : 0u);
        for (std::size_t layer = 0; layer < outputs.size(); ++layer) {
            // Half size marks the fitted output and 100 an untouched one, so this also catches a
            // fit that hits the wrong layer.
            EXPECT_EQ(outputs[layer]->zoom.getPointValueDouble(0), std::int32_t(layer) == row.fitted ? 50.0 : 100.0)
                << "layer " << layer;
        }
    }
}

// The section comes from the shownSectionIndex hook. A result of -1 or a missing hook falls back
// to section 0.
TEST_F(MediaCommandTest, FaceFrontAsksTheEffectAtTheShownSection)
{
    struct Row {
        const char* name;
        const char* scene;
        bool facingOutput;
        // Empty: no hook.
        std::function<std::int32_t()> shownSection;
        // Below 0: not asked.
        std::int32_t section;
    };
    const Row rows[] = {
        {"the panel's section", "L0: 0-99 @50 av focus", true, [] { return 1; }, 1},
        {"no section shown: the first", "L0: 0-99 av focus", true, [] { return -1; }, 0},
        {"no panel: the first", "L0: 0-99 av focus", true, {}, 0},
        {"an output that does not turn", "L0: 0-99 av focus", false, [] { return 0; }, -1},
        {"no input first", "L0: 0-99 focus", false, [] { return 0; }, -1},
        {"no focus object", "L0: 0-99 av sel", true, [] { return 0; }, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        System::ScopedHooks<Edit::ProjectHooks> hooks{Edit::projectHooks()};
        // Assigned even when the row's function is empty, because an unset hook is the case that
        // the "no panel" row checks.
        hooks->shownSectionIndex = row.shownSection;
        freshScene();
        build(row.scene);
        const auto object = objectAt(0, 0);
        std::shared_ptr<FacingOutput> output;
        if (row.facingOutput) {
            output = std::make_shared<FacingOutput>();
            object->effects.list.at(1) = output;
        }
        const auto result = runBuilt([] { EditCommand::faceMediaFront(); });
        // The effect's own operation makes the step; the command opens nothing.
        EXPECT_EQ(result.edits, 0u);
        if (row.section < 0) {
            // A row without a facing output has a null pointer here, so the null test has to come
            // first.
            EXPECT_TRUE(!output || output->calls.empty());
            continue;
        }
        // Stops the test before index 0 is read from an empty vector. The count also shows that
        // undo and redo do not ask the effect again.
        ASSERT_EQ(output->calls.size(), 1u);
        EXPECT_EQ(output->calls[0].object, object.get());
        EXPECT_EQ(output->calls[0].effect, output.get());
        EXPECT_EQ(output->calls[0].section, row.section);
    }
}

}  // namespace
