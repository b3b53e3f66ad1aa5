/*
 * Checks the option functions by running a script and then looking at the state it left: the view
 * and context flags, the chosen draw target, the text setting and the camera record. Context,
 * cache and filter belong to the fixture and carry over from one run to the next within a test,
 * while the text setting starts afresh with each run. The tables therefore put back what a row
 * depends on, or rely on the order of their rows.
 */
#include "script/ScriptOptionFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScriptFunctionRun.h"
#include "media/ShaderTestSupport.h"
#include "render/ResourceCache.h"
#include "core/Text.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/NoMove.h"
#include "effect/object/CameraControl.h"
#include "effect/script/ScriptFilter.h"
#include "script/LuaCurrent.h"

namespace script_option_functions_test {

namespace {

// Does nothing beyond reporting itself as a video input. It fills a place before the script filter
// in the effect list.
class PlainInput : public Effect::EffectBase {
public:
    PlainInput() : EffectBase(L"入力", Effect::EffectKind::Input, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainInput>(); }
};

// The matching video output. It hands back the context's view unchanged and is an entry in the
// list that isn't a script.
class PlainOutput : public Effect::EffectBase {
public:
    PlainOutput() : EffectBase(L"描画", Effect::EffectKind::Output, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainOutput>(); }
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        return context.view;
    }
};

class ScriptOptionFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        // Called for what it sets up; the returned value isn't needed.
        ShaderTest::shared();
        context.resourceCache = &cache;
    }
    // The context only points at this cache, so it is a member and lives through all runs of a
    // test.
    Render::ResourceCache cache{1 << 24};
};

TEST_F(ScriptOptionFunctionsTest, BlendByNumberOrName)
{
    // Numbers are held to the range 0 to 30, so 99 becomes 30 and -1 becomes 0. A string of digits
    // counts as a number, and a missing value gives 0. Names are case-sensitive: 'Add' is refused
    // and the 7 set before the run stays.
    const struct {
        const char* script;
        std::int32_t blend;
        const char* error;
    } cases[] = {
        {"obj.setoption('blend', 'alpha_add')", 20, ""},
        {"obj.setoption('blend', 99)", 30, ""},
        {"obj.setoption('blend', -1)", 0, ""},
        {"obj.setoption('blend', '12')", 12, ""},
        {"obj.setoption('blend')", 0, ""},
        {"obj.setoption('blend', 'Add')", 7, "invalid blend type"},
        {"obj.setoption('blend', 'rgba_add')", 30, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // 7 is expected only in the refused row, so in the other rows a script that changed
        // nothing would be noticed.
        context.view.blend = 7;
        const Outcome outcome = run(c.script);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        EXPECT_EQ(context.view.blend, c.blend);
    }
}

TEST_F(ScriptOptionFunctionsTest, PlacementFlagsDrawStateAndUnknownNames)
{
    // All of these are set in one run that must end without an error. The focus mode 'other'
    // leaves fixed_size in force, and the unknown name 'colour' only logs a line. The log check
    // also shows that 'antialias' and 'other' pass without a message.
    const Outcome outcome = run("obj.setoption('culling', 1) obj.setoption('billboard', 3) "
                                "obj.setoption('focus_mode', 'fixed_size') obj.setoption('focus_mode', 'other') "
                                "obj.setoption('draw_state', true) obj.setoption('antialias', 1) "
                                "obj.setoption('sampler', 'dot') obj.setoption('colour', 1)");
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(context.view.hideBackFaces);
    EXPECT_EQ(context.view.billboard, 3);
    EXPECT_TRUE(context.fixedSize);
    EXPECT_FALSE(context.noResize);
    // draw_state alone marks the run as drawn; the script draws nothing.
    EXPECT_TRUE(outcome.drawn);
    EXPECT_TRUE(context.view.sampler);
    EXPECT_EQ(lines(), std::vector<std::string>{"SCRIPT|テスト|invalid set option name=colour"});
    // A known option with a bad value stops the script, unlike an unknown option name. The boolean
    // given to 'culling' on the next line is refused too.
    EXPECT_NE(run("obj.setoption('sampler', 'wrap')").error.find("invalid shader sampler type"), std::string::npos);
    EXPECT_NE(run("obj.setoption('culling', true)").error.find("bad argument #2"), std::string::npos);
    // Leaving the value out turns the sampler off again. It was on from the first run, because the
    // context is kept between runs.
    ASSERT_EQ(run("obj.setoption('sampler')").error, "");
    EXPECT_FALSE(context.view.sampler);
}

TEST_F(ScriptOptionFunctionsTest, DrawTargetChoosesTheTempBuffer)
{
    // The first row names the buffer without a size while the cache is still empty, and so gets no
    // target. The third row shows 'frm' dropping a target that was just chosen.
    const struct {
        const char* script;
        std::uint32_t width;
        const char* error;
    } cases[] = {
        {"obj.setoption('drawtarget', 'tempbuffer')", 0, ""},
        {"obj.setoption('drawtarget', 'tmp', 320, 240)", 320, ""},
        {"obj.setoption('dst', 'tmp', 320, 240) obj.setoption('dst', 'frm')", 0, ""},
        {"obj.setoption('drawtarget', 'elsewhere')", 0, "invalid drawtarget type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The instance is made by hand because its draw target has to be read after the script has
        // ended.
        std::unique_ptr<Plugin::ScriptPluginInstance> instance = jit->createEffectInstance(*filter, context);
        std::string error;
        try {
            instance->executeEffect(c.script);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // No target counts as width 0, so one column covers both outcomes.
        EXPECT_EQ(instance->drawTarget ? instance->drawTarget->width : 0u, c.width);
        if (c.width != 0) {
            // The target must be the very buffer that the cache keeps under this name, though the
            // script called it 'tmp'. The next line shows that it starts out fully transparent.
            EXPECT_EQ(instance->drawTarget, cache.find("tempbuffer"));
            EXPECT_EQ(ShaderTest::readBack(*instance->drawTarget).at(5, 5), (ShaderTest::Pixel{0, 0, 0, 0}));
        }
    }
}

TEST_F(ScriptOptionFunctionsTest, SetFontKeepsWhatIsNotGiven)
{
    // The arguments run font, size, type, two colours, bold, italic and the two spacings. 0xFF0000
    // puts 1.0 into the red of the first colour and 0x00FF00 into the green of the second. The nil
    // in the place of italic leaves it false.
    const Outcome outcome = run("obj.setfont('', 60) result = 'a' setfont('M', 20, 3, 0xFF0000, 0x00FF00, 1, nil, 2, 3)");
    EXPECT_EQ(outcome.error, "");
    const Script::TextSetting& setting = Script::textSetting();
    EXPECT_EQ(setting.font, L"M");
    EXPECT_EQ(setting.size, 20.0);
    EXPECT_EQ(setting.type, 3);
    EXPECT_EQ(setting.color1[0], 1.0f);
    EXPECT_EQ(setting.color2[1], 1.0f);
    EXPECT_TRUE(setting.bold);
    EXPECT_FALSE(setting.italic);
    EXPECT_EQ(setting.spacingX, 2.0);
    EXPECT_EQ(setting.spacingY, 3.0);

    ASSERT_EQ(run("obj.setfont('', 60)").error, "");
    EXPECT_EQ(Script::textSetting().font, L"");
    EXPECT_EQ(Script::textSetting().size, 60.0);
    EXPECT_EQ(Script::textSetting().color1[0], 1.0f);
    EXPECT_EQ(Script::textSetting().color1[1], 1.0f) << "reset before the run, white again";
    // Arguments are stored from left to right, so 30 is already in place when 'bold' is refused as
    // a type.
    EXPECT_NE(run("obj.setfont('X', 30, 'bold')").error.find("bad argument #3"), std::string::npos);
    EXPECT_EQ(Script::textSetting().size, 30.0) << "the size before the bad argument stays";
}

TEST_F(ScriptOptionFunctionsTest, Questions)
{
    Effect::NoMove still;
    Effect::LinearMove linear;
    auto fixed = std::make_unique<Effect::EffectItemNumber>(filter->items, L"track0", 1.0, 0.0, 10.0, 1.0);
    fixed->movement = &still;
    auto moving = std::make_unique<Effect::EffectItemNumber>(filter->items, L"speed", 1.0, 0.0, 10.0, 1.0);
    moving->movement = &linear;
    const std::string linearName = System::wideToUtf8(linear.name);
    // The script asks for '0' and for 'speed': the first finds the key "track0", the second the
    // key "@local speed".
    filter->scriptItems["track0"] = std::move(fixed);
    filter->scriptItems["@local speed"] = std::move(moving);
    auto disabled = std::make_shared<Effect::ScriptFilter>(L"止めた");
    disabled->disable = true;
    // The running filter sits at index 2, and script_name counts from there. Offset 1 is the
    // disabled filter at index 3; with true it is skipped and index 4 answers. Offset 3 falls past
    // the end and -3 before the start, and -1 is the output, which is no script, so all three give
    // an empty name.
    object->effects.list = {std::make_shared<PlainInput>(), std::make_shared<PlainOutput>(), filter, disabled, std::make_shared<Effect::ScriptFilter>(L"次の")};
    // Two offsets split the object into three sections, hence section_num 3.
    object->frame.sectionOffsets = {3, 6};
    context.instanceCount = 4;

    const struct {
        const char* script;
        std::string result;
        const char* error;
    } cases[] = {
        {"result = obj.getoption('track_mode', '0')", "0", ""},
        {"result = obj.getoption('track_mode', 'speed')", linearName, ""},
        {"obj.getoption('track_mode', 'nothing')", "nil", "invalid track name"},
        {"result = obj.getoption('section_num')", "3", ""},
        {"result = obj.getoption('multi_object')", "true", ""},
        {"result = obj.getoption('camera_mode')", "false", ""},
        {"result = obj.getoption('gui')", "false", ""},
        {"result = '[' .. obj.getoption('script_name') .. ']'", "[テスト]", ""},
        {"result = obj.getoption('script_name', 1)", "止めた", ""},
        {"result = obj.getoption('script_name', 1, true)", "次の", ""},
        {"result = '[' .. obj.getoption('script_name', 3) .. ']'", "[]", ""},
        {"result = '[' .. obj.getoption('script_name', -1) .. ']'", "[]", ""},
        {"result = '[' .. obj.getoption('script_name', -3) .. ']'", "[]", ""},
        {"obj.getoption('colour')", "nil", "invalid get option name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Outcome outcome = run(c.script);
        // Rows that fail never assign result, so it reads as nil.
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        // Searching for an empty text succeeds in any error, so rows that expect none need this
        // exact check.
        if (std::string(c.error).empty()) {
            EXPECT_EQ(outcome.error, "");
        }
    }
}

TEST_F(ScriptOptionFunctionsTest, CameraParamReadsAndWritesTheCameraRecord)
{
    // Without a camera in the view, reading and writing both raise the error, so these runs come
    // before the camera is put in place.
    EXPECT_NE(run("obj.getoption('camera_param')").error.find("no camera control"), std::string::npos);
    EXPECT_NE(run("obj.setoption('camera_param', {})").error.find("no camera control"), std::string::npos);

    auto camera = std::make_shared<Effect::CameraControl>();
    auto cameraObject = std::make_shared<Edit::Object>(0, 0, 100);
    cameraObject->effects.list.push_back(camera);
    context.view.camera = cameraObject;
    // A reference to the live record: the test fills it here, and the scripts read and change the
    // same one.
    Effect::CameraState& record = camera->recordFor(context);
    const float eye[4] = {10, -20, -900, 1};
    const float target[4] = {5, 6, 7, 1};
    std::copy(eye, eye + 4, record.eye);
    std::copy(target, target + 4, record.target);
    record.tilt = 12.5f;
    record.focalLength = 800.0f;

    // d carries the focal length and rz the tilt. The up vector is read with its sign turned, so
    // uy is -1 where the record holds 1.
    const Outcome read = run("local p = obj.getoption('camera_param') "
                             "result = table.concat({p.x, p.y, p.z, p.d, p.tx, p.ty, p.tz, p.rz, p.ux, p.uy, p.uz}, ',')");
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.result, "10,-20,-900,800,5,6,7,12.5,0,-1,0");

    // Writing back what was read changes nothing.
    const Effect::CameraState before = record;
    ASSERT_EQ(run("obj.setoption('camera_param', obj.getoption('camera_param'))").error, "");
    // Compared byte by byte, which is stricter than comparing numbers: a 0 that came back as -0
    // would fail here.
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

    // Missing fields write 0; the up vector is stored with the opposite sign.
    ASSERT_EQ(run("obj.setoption('camera_param', {x = 100, uy = 2, tz = 'far'})").error, "");
    // Only x was given, so y and z become 0, while the fourth component stays 1.
    EXPECT_EQ((std::vector<float>{record.eye[0], record.eye[1], record.eye[2], record.eye[3]}),
              (std::vector<float>{100, 0, 0, 1}));
    // tz = 'far' isn't a number and counts as 0, like the fields left out. The tilt and the focal
    // length are cleared in the same way.
    EXPECT_EQ((std::vector<float>{record.target[0], record.target[1], record.target[2], record.tilt,
                                  record.focalLength}),
              (std::vector<float>{0, 0, 0, 0, 0}));
    EXPECT_EQ((std::vector<float>{record.up[0], record.up[1], record.up[2]}), (std::vector<float>{0, -2, 0}));
}

}  // namespace

}  // namespace script_option_functions_test
