/*
 * Checks what obj.getpoint answers inside a movement script: point values, times, link positions,
 * flags and error texts. The fixture builds three tracks with three points each on one object, and
 * move() runs a one-line script for one of them and hands back the number it returns. The tests
 * change the shared tracks between calls, through their movement, flags or group, so later
 * expectations in a test depend on the changes made above them.
 */
#include "script/ScriptPointFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptFunctionRun.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/NoMove.h"
#include "effect/script/ScriptMovement.h"

namespace {

// Movement runs as a script movement makes them: the track, the section record
// the run started with and the render context of the object (61 frames at
// 30 fps from frame 10, its first middle point 30 frames after the start).
class ScriptPointFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        scene.videoRate = 30;
        scene.videoScale = 1;
        object->frame.start = 10;
        object->frame.end = 70;
        object->frame.sectionOffsets = {30};
        context.frame = 25;
        context.time = 25.0;
        // Comes after the frames and the time are set, because move() passes the resulting
        // sectionTime to each run. Frame 25 lies 15 frames past the start, so 'time' answers 15 /
        // 30 = 0.5.
        context.updateSectionTime();
        for (EffectItemPtr* slot : {&x, &y, &z}) {
            *slot = std::make_unique<Effect::EffectItemNumber>(owner, L"p", 0.0, -1000.0, 1000.0, 1.0);
            (*slot)->movement = &linear;
            (*slot)->setValueCount(3);
        }
        // One row per track, one column per point. The rows differ, so a packed result such as a *
        // 10000 + b * 100 + c shows which track gave which value.
        const double values[3][3] = {{0, 50, 100}, {1, 2, 3}, {-1, -2, -3}};
        Effect::EffectItemNumber* const items[3] = {x.get(), y.get(), z.get()};
        for (int i = 0; i < 3; ++i) {
            for (int p = 0; p < 3; ++p) {
                items[i]->setValueAt(values[i][p], p);
            }
        }
    }

    // The run's returned number, or the error text through `error`.
    double move(const Effect::EffectItemNumber& item, const std::string& text, std::string* error = nullptr)
    {
        Plugin::LuaInstance instance(*jit, movement, item, context.sectionTime, context);
        try {
            return instance.executeMovement(text);
        } catch (const std::exception& e) {
            // Without an error slot a throwing script fails the test; with one, the caller judges
            // the text.
            if (error != nullptr) {
                *error = e.what();
            } else {
                ADD_FAILURE() << text << ": " << e.what();
            }
        }
        // Reached only after an exception. No expectation uses this number, so a failed run cannot
        // pass for a right answer.
        return -12345.0;
    }

    void link() { group = std::make_unique<Effect::EffectItemNumberGroup>(owner, L"x,y,z", members()); }
    std::vector<Effect::EffectItemNumber*> members() { return {x.get(), y.get(), z.get()}; }

    using EffectItemPtr = std::unique_ptr<Effect::EffectItemNumber>;
    // The movements are declared ahead of the tracks that point at them and the group after the
    // tracks, so destruction runs group, tracks, movements.
    Effect::LinearMove linear;
    Effect::NoMove still;
    Effect::ScriptMovement movement{L"テスト移動"};
    std::vector<Effect::EffectItem*> owner;
    EffectItemPtr x;
    EffectItemPtr y;
    EffectItemPtr z;
    std::unique_ptr<Effect::EffectItemNumberGroup> group;
};

TEST_F(ScriptPointFunctionsTest, PointsTimesAndRates)
{
    // Point numbers are clamped: -1 reads point 0 and 7 reads point 2. Times count from the
    // object's start, so point 1 is 30 / 30 = 1 s and point 5 becomes the last one at 60 / 30 = 2
    // s. The default is 0 + 0.5 * (50 - 0) = 25.
    const struct {
        const char* script;
        double value;
    } cases[] = {
        {"return obj.getpoint(-1)", 0.0},
        {"return obj.getpoint(1)", 50.0},
        {"return obj.getpoint(7)", 100.0},
        {"return obj.getpoint('1')", 50.0},
        {"return obj.getpoint('num')", 3.0},
        {"return obj.getpoint('time')", 0.5},
        {"return obj.getpoint('time', 0)", 0.0},
        {"return obj.getpoint('time', 1)", 1.0},
        {"return obj.getpoint('time', 5)", 2.0},
        {"return obj.getpoint('framerate')", 30.0},
        // Frame 25 is half way through the first section of 30 frames.
        {"return obj.getpoint('index')", 0.5},
        {"return obj.getpoint('default')", 25.0},
        {"return obj.getpoint('default', 'ない移動')", 25.0},
        {"local a, b = obj.getpoint('link') return a * 10 + b", 1.0},
        {"return obj.getpoint('accelerate') and 1 or 0", 0.0},
        {"return select('#', obj.getpoint(0, 0, 0))", 0.0},
        {"return obj.getpoint('timecontrol', 'value', 2.0)", 1.0},
        {"return obj.getpoint('timecontrol', 'value', -1)", 0.0},
        {"return obj.getpoint('timecontrol', 'time', 1.0)", 1.0},
        {"return obj.getpoint('timecontrol', 'index', 1.0)", 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(move(*x, c.script), c.value) << c.script;
    }
    x->moveFlags = Effect::EffectItemNumber::accelerate;
    EXPECT_EQ(move(*x, "return obj.getpoint('accelerate') and 1 or 0"), 1.0);
    EXPECT_EQ(move(*x, "return obj.getpoint('decelerate') and 1 or 0"), 0.0);
}

TEST_F(ScriptPointFunctionsTest, LinkedTracksAnswerInTheirGroupsOrder)
{
    link();
    // Asks for point 0 of three tracks, beginning at offset 0 from the running one. From y the
    // offsets 0, 1 and 2 give y, z and x.
    const char* const threeOfPointZero = "local a, b, c = obj.getpoint(0, 0, 3) return a * 10000 + b * 100 + c";
    // Y, Z, X: 1, -1, 0.
    EXPECT_EQ(move(*y, threeOfPointZero), 1.0 * 10000 - 100 + 0);
    // Position 1 in a group of 3 packs to 1 * 10 + 3 = 13; without the link it is position 0 of 1.
    EXPECT_EQ(move(*y, "local a, b = obj.getpoint('link') return a * 10 + b"), 13.0);
    // From x at position 0, offset -1 lands on z, whose point 2 is -3.
    EXPECT_EQ(move(*x, "return obj.getpoint(2, -1)"), -3.0) << "offsets wrap around the group";
    // A member with another movement stands in as the track itself.
    z->movement = &still;
    EXPECT_EQ(move(*y, threeOfPointZero), 1.0 * 10000 + 100 + 0);
    group->linked = false;
    EXPECT_EQ(move(*y, threeOfPointZero), 1.0 * 10000 + 100 + 1);
    EXPECT_EQ(move(*y, "local a, b = obj.getpoint('link') return a * 10 + b"), 1.0);
}

TEST_F(ScriptPointFunctionsTest, Refusals)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"return obj.getpoint('Num')", "invalid get point target"},
        {"return obj.getpoint('timecontrol', 'speed')", "invalid get point timecontrol option"},
        {"return obj.getpoint('param')", "no set param"},
    };
    for (const auto& c : cases) {
        // Fresh for each case: if the script did not throw, the string stays empty and the search
        // fails.
        std::string error;
        move(*x, c.script, &error);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.script << ": " << error;
    }
    // An effect run moves no track.
    EXPECT_NE(run("obj.getpoint(0)").error.find("not movement script."), std::string::npos);
}

}  // namespace
