/*
 * Runs small Lua scripts that call obj.getvalue and compares what they leave in result, and the
 * error they raise, with expected text. The fixture builds a scene in which each readable value
 * comes out different: an object under test with a track and local items, plus objects on other
 * layers to be found or passed over. Its output effect turns the time of evaluation into a
 * position, so reading x or y tells at which moment and on which object the placement was worked
 * out. Scripts share one context within a test, so a read that moved it would disturb the reads
 * after it.
 */
#include "script/ScriptValueFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptFunctionRun.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemString.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/NoMove.h"
#include "project/Layer.h"

namespace script_value_functions_test {

namespace {

class PlainInput : public Effect::EffectBase {
public:
    PlainInput() : EffectBase(L"入力", Effect::EffectKind::Input, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainInput>(); }
};

// Places its object by the time it is asked for, so moved evaluations show in x.
class TimedOutput : public Effect::EffectBase {
public:
    // The offset tells objects apart: a position near 1000 can only have come from the object
    // built with that offset.
    explicit TimedOutput(float offset)
        : EffectBase(L"描画", Effect::EffectKind::Output, Effect::EffectMedia::Video, L"テスト"), offset(offset)
    {
    }
    // Hands the offset on, so that a copy places its object as the original does.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<TimedOutput>(offset); }
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        // Starts from a copy of the context's view, so rotation, scale, centre, alpha and z pass
        // through as the test set them, and the context itself stays unchanged.
        Render::RenderVideoTargetObjectView view = context.view;
        // The time counts in frames and may be fractional, while the frame is whole. For 'y' at
        // 0.05 seconds the moment is 10 + 1.5 = 11.5 frames, and the expected answer is frame 11.
        view.position[0] = offset + static_cast<float>(context.time);
        view.position[1] = static_cast<float>(context.frame);
        return view;
    }
    float offset;
};

class ScriptValueFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        // The script's own object sits on layer 3 from frame 10 to 19 with a point at 14.
        const std::size_t index = scene.layers.addObject(2, 10, 19);
        object = scene.layers.ensureLayer(2).objects[index];
        // Section offsets count from the object's first frame: 10 + 4 gives the point at 14, and
        // so two sections, 10 to 14 and 14 to 19.
        object->frame.sectionOffsets = {4};
        object->effects.list = {std::make_shared<PlainInput>(), std::make_shared<TimedOutput>(0.0f), filter};
        context.object = object;
        // Called once the object and its point are set, as the section times depend on both.
        context.updateSectionTime();
        context.view.position[2] = 3.0f;
        context.view.rotation[0] = 10.0f;
        context.view.rotation[1] = 20.0f;
        context.view.rotation[2] = 30.0f;
        context.view.scale[1] = 2.0f;
        context.view.scale[2] = 0.5f;
        context.view.centre[0] = -4.0f;
        context.view.alpha = 0.5f;

        // Layer 5: an object 1000 to the right; layer 6 hidden; layer 7 a filter object.
        const std::size_t other = scene.layers.addObject(4, 0, 100);
        // Layer indices here start at 0 and script names at 1, so index 4 is 'layer5'. This object
        // starts at frame 0: 'layer5.x' is 1000 + 12 at the current frame, and with a time of 1
        // second it is 1000 + 30, counted from this object's own start.
        scene.layers.ensureLayer(4).objects[other]->effects.list = {std::make_shared<PlainInput>(),
                                                                  std::make_shared<TimedOutput>(1000.0f)};
        const std::size_t hidden = scene.layers.addObject(5, 0, 100);
        scene.layers.ensureLayer(5).objects[hidden]->effects.list = {std::make_shared<PlainInput>(),
                                                                   std::make_shared<TimedOutput>(2000.0f)};
        // The object on it is otherwise complete, so 'layer6' being false is due to the hiding
        // alone.
        scene.layers.ensureLayer(5).layer->hide = true;
        const std::size_t filtering = scene.layers.addObject(6, 0, 100);
        scene.layers.ensureLayer(6).objects[filtering]->effects.list = {
            std::make_shared<Effect::ScriptFilter>(L"フィルタ")};
        scene.layers.updateLayerObjectList();

        auto track = std::make_unique<Effect::EffectItemNumber>(filter->items, L"track0", 0.0, -1000.0, 1000.0, 1.0);
        track->movement = &linear;
        // Two sections need three values: at the start, the point and the end.
        track->setValueCount(3);
        track->setValueAt(0.0, 0);
        track->setValueAt(40.0, 1);
        track->setValueAt(90.0, 2);
        filter->scriptItems["track0"] = std::move(track);
        // Does not move and holds 7, so its value does not depend on the frame.
        auto local = std::make_unique<Effect::EffectItemNumber>(filter->items, L"speed", 7.0, 0.0, 10.0, 1.0);
        local->movement = &still;
        filter->scriptItems["@local speed"] = std::move(local);
        filter->scriptItems["@local word"] = std::make_unique<Effect::EffectItemString>(filter->items, L"w", L"x");
    }

    // Items keep plain pointers to these, so they are members: locals of SetUp would be gone
    // before a script reads a track.
    Effect::LinearMove linear;
    Effect::NoMove still;
};

TEST_F(ScriptValueFunctionsTest, FirstFormTargets)
{
    // Times are in seconds at 30 frames a second and count from the section named by the third
    // argument: 'x', 0.5, 1 is 14 + 15 = 29. Section -1 is the end, and a number past the last
    // point, such as 7, also gives the end. Where select('#', ...) is 0, the call returned no
    // value at all, which differs from returning nil.
    const struct {
        const char* script;
        const char* result;
        const char* error;
    } cases[] = {
        // Tracks: at frame 12, halfway from 0 (frame 10) to 40 (frame 14).
        {"result = obj.getvalue(0)", "20", ""},
        {"result = obj.getvalue('track.0')", "20", ""},
        {"result = obj.getvalue('0')", "nil", "invalid get value target"},
        {"result = obj.getvalue(0, 0.1)", "30", ""},
        {"result = obj.getvalue(0, 0, -1)", "90", ""},
        {"result = obj.getvalue(0, 0, 1)", "40", ""},
        {"result = obj.getvalue(0, 0, 7)", "90", ""},
        {"result = obj.getvalue('track.speed')", "7", ""},
        {"result = obj.getvalue('track.word')", "nil", "invalid get value target"},
        {"result = obj.getvalue(5)", "nil", "invalid get value target"},
        // Time and range.
        {"result = obj.getvalue('time')", "0.066666666666667", ""},
        {"result = obj.getvalue('time', 0.5, 1)", "0.63333333333333", ""},
        {"result = obj.getvalue('frame_s')", "10", ""},
        {"result = obj.getvalue('frame_e', 3)", "19", ""},
        // Placement.
        {"result = obj.getvalue('x')", "12", ""},
        {"result = obj.getvalue('x', 0, -1)", "19", ""},
        {"result = obj.getvalue('x', 0.5, 1)", "29", ""},
        {"result = obj.getvalue('y', 0.05)", "11", ""},
        {"local x, y, z = obj.getvalue('pos') result = x .. ',' .. y .. ',' .. z", "12,12,3", ""},
        {"local x, y, z = obj.getvalue('angle') result = x .. ',' .. y .. ',' .. z", "10,20,30", ""},
        {"local x, y, z = obj.getvalue('scale') result = x .. ',' .. y .. ',' .. z", "1,2,0.5", ""},
        {"local x, y, z = obj.getvalue('center') result = x .. ',' .. y .. ',' .. z", "-4,0,0", ""},
        {"result = obj.getvalue('rz') + obj.getvalue('sy') + obj.getvalue('cx')", "28", ""},
        {"result = obj.getvalue('alpha')", "0.5", ""},
        {"result = obj.getvalue('zoom')", "200", ""},
        {"result = obj.getvalue('aspect')", "0.5", ""},
        {"result = obj.getvalue('Zoom')", "nil", "invalid get value target"},
        {"result = obj.getvalue('scenechange')", "0", ""},
        // Layers.
        {"result = obj.getvalue('layer3')", "true", ""},
        {"result = obj.getvalue('layer 3 .x')", "12", ""},
        {"result = obj.getvalue('layer5.x')", "1012", ""},
        {"result = obj.getvalue('layer5.x', 1)", "1030", ""},
        {"result = obj.getvalue('layer5.frame_e')", "100", ""},
        {"result = obj.getvalue('layer4')", "false", ""},
        {"result = select('#', obj.getvalue('layer4.x'))", "0", ""},
        {"result = obj.getvalue('layer6')", "false", ""},
        {"result = select('#', obj.getvalue('layer6.x'))", "0", ""},
        {"result = obj.getvalue('layer7')", "false", ""},
        {"result = obj.getvalue('layer0')", "false", ""},
        {"result = obj.getvalue('layer99999')", "false", ""},
        {"result = obj.getvalue('layer5.nothing')", "nil", "invalid get value target"},
        {"result = select('#', obj.getvalue('layer x.x'))", "0", ""},
        {"obj.getvalue({})", "nil", "bad argument #1"},
        {"obj.filter('blur')", "nil", "unsupported"},
    };
    for (Plugin::LuaBase* engine : engines()) {
        for (const auto& c : cases) {
            const Outcome outcome = run(*engine, c.script);
            EXPECT_EQ(outcome.result, c.result) << c.script;
            EXPECT_NE(outcome.error.find(c.error), std::string::npos) << c.script << ": " << outcome.error;
            // An empty text is found in any text, so the check above passes for every case that
            // expects no error; this one makes sure there was none.
            if (c.error[0] == '\0') {
                EXPECT_EQ(outcome.error, "") << c.script;
            }
        }
    }
    EXPECT_EQ(context.frame, 12) << "the script's own target stays where it was";
    EXPECT_EQ(context.object, object);
}

TEST_F(ScriptValueFunctionsTest, LettersForTheLayerAreLogged)
{
    ASSERT_EQ(run("result = select('#', obj.getvalue('layer x.x'))").result, "0");
    const std::vector<std::string> logged = lines();
    // Stops the test here if nothing was logged, as the next line reads the first entry.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("invalid layer parameter"), std::string::npos) << logged[0];
}

TEST_F(ScriptValueFunctionsTest, AspectFollowsTheLongerSide)
{
    // The difference of the two scales over the larger one, positive when y is larger: 1 by 2
    // gives (2 - 1) / 2 = 0.5, and 2 by 1 gives -0.5. Where neither scale is above zero the answer
    // is 0, not a division by zero.
    const struct {
        float sx;
        float sy;
        const char* aspect;
    } cases[] = {{1.0f, 2.0f, "0.5"}, {2.0f, 1.0f, "-0.5"}, {0.0f, 0.0f, "0"}, {-1.0f, 0.0f, "0"}, {3.0f, 3.0f, "0"}};
    for (const auto& c : cases) {
        context.view.scale[0] = c.sx;
        context.view.scale[1] = c.sy;
        EXPECT_EQ(run("result = obj.getvalue('aspect')").result, c.aspect) << c.sx << " " << c.sy;
    }
}

TEST_F(ScriptValueFunctionsTest, EffectItems)
{
    // Has the same name as the fixture's filter and the same track key, so only the ':1' suffix,
    // which counts from 0, can reach its value of 5.
    auto second = std::make_shared<Effect::ScriptFilter>(L"テスト");
    auto item = std::make_unique<Effect::EffectItemNumber>(second->items, L"track0", 5.0, 0.0, 10.0, 1.0);
    item->movement = &still;
    second->scriptItems["track0"] = std::move(item);
    object->effects.list.push_back(second);

    // In this form an unknown effect, index or item gives no values and no error, unlike an
    // unknown target in the one-name form. 'w' is the item's own name, not its key "@local word".
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"result = obj.getvalue('テスト', 'track0')", "20"},
        {"result = obj.getvalue('テスト', 'track0', 0, -1)", "90"},
        {"result = obj.getvalue('テスト:1', 'track0')", "5"},
        {"result = obj.getvalue('テスト', 'w')", "x"},
        {"result = select('#', obj.getvalue('テスト:2', 'track0'))", "0"},
        {"result = select('#', obj.getvalue('テスト:x', 'track0'))", "0"},
        {"result = select('#', obj.getvalue('ない', 'track0'))", "0"},
        {"result = select('#', obj.getvalue('テスト', 'ない'))", "0"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.result, c.result) << c.script;
        EXPECT_EQ(outcome.error, "") << c.script;
    }
}

}  // namespace

namespace {

TEST_F(ScriptValueFunctionsTest, AFilterObjectReadsTheFirstObjectOfItsChain)
{
    // Has no points of its own, so its sections end at frame 50 and the track's second value, 40,
    // is the one at its end.
    auto filterObject = std::make_shared<Edit::Object>(3, 0, 50);
    filterObject->effects.list = {filter};
    context.object = filterObject;
    context.updateSectionTime();
    context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>();
    // The object from frames 10 to 19 stands first in the chain, so placement and range are
    // expected from it, although the context's object is now the filter object.
    context.chain->push_back(object);

    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"result = obj.getvalue('x')", "12"},
        {"result = obj.getvalue('frame_s')", "10"},
        {"result = obj.getvalue('x', 0, -1)", "19"},
        // Tracks stay on the script's own object: its end is its second point.
        {"result = obj.getvalue(0, 0, -1)", "40"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.result, c.result) << c.script;
        EXPECT_EQ(outcome.error, "") << c.script;
    }
    // The context still points at the filter object, which has no output effect to compute a
    // position from.
    context.chain.reset();
    EXPECT_EQ(run("result = obj.getvalue('frame_e')").result, "50") << "without a chain its own object";
    EXPECT_EQ(run("result = obj.getvalue('x')").result, "0") << "and the default placement";
}

}  // namespace

}  // namespace script_value_functions_test
