/*
 * Runs Lua snippets that call obj.pixelshader and obj.computeshader on a software renderer and
 * compares the pixels read back with expected values. A typical test puts HLSL blocks, wrapped in
 * Lua long comments, into the filter's script text, uploads a picture as the object image, runs
 * one call and reads that image again. Shaders are compiled from the text at the first lookup and
 * stay on the script resource until they are reset, so the text has to be in place before the run.
 * The parsing tests skip Lua and ask the shader table directly.
 */
#include "script/ScriptShaderFunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "ScriptFunctionRun.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/script/ScriptShaderTable.h"
#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ShaderTestSupport.h"
#include "media/resource/NoiseTexture.h"
#include "render/ResourceCache.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// Inverts premultiplied colour: subtracting from alpha instead of from 1 keeps every channel
// within alpha. For example (0.25, 0, 0, 0.5) becomes (0.25, 0.5, 0.5, 0.5).
const char* const kInvert = R"(--[[pixelshader@invert:
Texture2D src : register(t0);
float4 invert(float4 pos : SV_Position) : SV_Target
{
    float4 c = src.Load(int3(pos.xy, 0));
    return float4(c.a - c.rgb, c.a);
}
]]
)";

// Shows the two constant registers side by side. Pixel centres lie at x = 0.5 and 1.5, so column 0
// returns the first row and column 1 the second.
const char* const kConstants = R"(--[[pixelshader@rows:
cbuffer values : register(b0)
{
    float4 first;
    float4 second;
};
float4 rows(float4 pos : SV_Position) : SV_Target
{
    return pos.x < 1.0 ? first : second;
}
]]
)";

// With one thread per group, the number of green pixels equals the number of groups dispatched.
const char* const kFill = R"(--[[computeshader@fill:
RWTexture2D<float4> dst : register(u0);
[numthreads(1, 1, 1)]
void fill(uint3 id : SV_DispatchThreadID)
{
    dst[id.xy] = float4(0.0, 1.0, 0.0, 1.0);
}
]]
)";

// A pixel shader block called `name` that returns one colour.
std::string solidBlock(const std::string& head, const std::string& name, const char* colour)
{
    // The entry function has to carry the block's name, yet head and name are separate parameters
    // so that a test can vary the spelling of the head alone. To Lua the whole block is a comment.
    return "--[[" + head + ":\nfloat4 " + name + "(float4 pos : SV_Position) : SV_Target { return float4(" + colour
           + "); }\n]]\n";
}

// Script shaders on llvmpipe: the object image and a resource cache for every run.
class ScriptShaderFunctionsTest : public ScriptFunctionRun {
protected:
    void SetUp() override
    {
        ShaderTest::shared();
        // The context holds a plain pointer to the fixture's cache, so a texture a test creates
        // there is the one the script finds by name.
        context.resourceCache = &cache;
    }

    // Replaces the script text and drops the compiled shaders. Without the reset the next lookup
    // would still answer from the old text.
    void setScript(const std::string& text)
    {
        Effect::ScriptResource& resource = *filter->getScriptResource();
        resource.text = text;
        resource.shaders.reset();
    }

    std::size_t loadFailures() const
    {
        std::size_t count = 0;
        for (const LogCapture::Line& line : log.snapshot()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The compiler's own text follows after the line break and is left out of
            // the comparison.
            if (line.message.rfind("script shader load faild [テスト]\n", 0) == 0) {
                ++count;
            }
        }
        return count;
    }

    Render::ResourceCache cache{1 << 24};
};

TEST_F(ScriptShaderFunctionsTest, InvertMatchesTheCpuReference)
{
    setScript(kInvert);
    const Image picture = ShaderTest::fixture(7, 5, 3);
    image = ShaderTest::upload(picture);
    // The object is both source and target here, so the result is right only if the shader reads
    // the picture as it was before drawing.
    const Outcome outcome = run("obj.pixelshader('invert', 'object', 'object')");
    ASSERT_EQ(outcome.error, "");
    Image want = picture;
    for (Pixel& p : want.pixels) {
        // The new pixel is built completely before it is assigned, so all four terms still read
        // the original channels.
        p = {p[3] - p[0], p[3] - p[1], p[3] - p[2], p[3]};
    }
    ShaderTest::expectNear(ShaderTest::readBack(*image), want, "inverted");
}

TEST_F(ScriptShaderFunctionsTest, ConstantsArePaddedToWholeRows)
{
    // Five numbers fill one row of four and start a second, which is padded with zeros: 0.5
    // arrives as (0.5, 0, 0, 0). Eight numbers fill both rows and need no padding.
    const struct {
        const char* constants;
        Pixel first;
        Pixel second;
    } cases[] = {
        {"{0.1, 0.2, 0.3, 0.4, 0.5}", {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0, 0, 0}},
        {"{1, 0, 0, 1, 0, 0, 1, 1}", {1, 0, 0, 1}, {0, 0, 1, 1}},
    };
    setScript(kConstants);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.constants);
        image = ShaderTest::upload(ShaderTest::blank(2, 1, {1, 1, 1, 1}));
        const Outcome outcome = run(std::string("obj.pixelshader('rows', 'object', nil, ") + c.constants + ")");
        ASSERT_EQ(outcome.error, "");
        Image want = ShaderTest::blank(2, 1);
        want(0, 0) = c.first;
        want(1, 0) = c.second;
        ShaderTest::expectNear(ShaderTest::readBack(*image), want, "rows");
    }
}

TEST_F(ScriptShaderFunctionsTest, BlendNamesComposeOverTheTarget)
{
    // With source alpha 0.5, 'draw' adds half the target to the source: green 0 + 0.5 * 0.5 =
    // 0.25, alpha 0.5 + 0.25 = 0.75. 'mask' scales the target by the source alpha, 0.5 * 0.5 =
    // 0.25. 'add' sums the colours in full, but its alpha follows 'draw', giving 0.75 and not 1.
    const struct {
        const char* blend;
        Pixel want;
    } cases[] = {
        // source (0.25, 0, 0, 0.5) over target (0, 0.5, 0, 0.5)
        {"'copy'", {0.25f, 0, 0, 0.5f}},
        {"'draw'", {0.25f, 0.25f, 0, 0.75f}},
        {"'mask'", {0, 0.25f, 0, 0.25f}},
        {"'add'", {0.25f, 0.5f, 0, 0.75f}},
    };
    setScript(solidBlock("pixelshader@half", "half", "0.25, 0.0, 0.0, 0.5"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blend);
        image = ShaderTest::upload(ShaderTest::blank(1, 1, {0, 0.5f, 0, 0.5f}));
        // The two nils stand for resources and constants, which keeps the blend name in fifth
        // place.
        const Outcome outcome = run(std::string("obj.pixelshader('half', 'object', nil, nil, ") + c.blend + ")");
        ASSERT_EQ(outcome.error, "");
        ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(1, 1, c.want), "blend");
    }
}

TEST_F(ScriptShaderFunctionsTest, MisuseRaisesItsError)
{
    // A name must fit the kind of call: 'invert' exists only as a pixel shader and 'fill' only as
    // a compute shader, so each is unknown to the other function. The resource argument may be nil
    // but may not be left out, hence the error for argument 3.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"obj.pixelshader('missing', 'object', nil)", "invalid shader name"},
        {"obj.pixelshader('invert@', 'object', nil)", "invalid shader name"},
        {"obj.pixelshader('@テスト', 'object', nil)", "invalid shader name"},
        {"obj.computeshader('invert', 'object', nil)", "invalid shader name"},
        {"obj.pixelshader('fill', 'object', nil)", "invalid shader name"},
        {"obj.pixelshader('invert', {'object', 'cache:a'}, nil)", "invalid shader output parameter"},
        {"obj.pixelshader('invert', 'nothing', nil)", "invalid shader output parameter"},
        {"obj.pixelshader('invert', 'object', nil, nil, 'over')", "invalid shader blend mode"},
        {"obj.pixelshader('invert', 'object', nil, nil, 'copy', 'wrap')", "invalid shader sampler type"},
        {"obj.computeshader('fill', nil, nil)", "invalid shader output parameter"},
        {"obj.pixelshader('invert', 'object')", "bad argument #3"},
        {"obj.pixelshader('invert', 'object', nil, 5)", "bad argument #4"},
        // No built-in quad feeds a shader that takes no position.
        {"obj.pixelshader('odd', 'object', nil)", "bad_function_call"},
    };
    setScript(std::string(kInvert) + kFill
              + "--[[pixelshader@odd:\nfloat4 odd(float2 uv : TEXCOORD) : SV_Target { return float4(uv, 0.0, 1.0); }\n]]\n");
    // The texture exists, so the case that lists it beside 'object' fails because of the
    // combination of targets and not because of a missing name.
    cache.getOrCreate("cache:a", 2, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        image = ShaderTest::upload(ShaderTest::blank(2, 2));
        const Outcome outcome = run(c.script);
        // Only a part of the message is compared, since the raised text may carry more around it.
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
    }
}

// An unknown name takes no slot. Of 'object', 'nothing' and 'tempbuffer', the last moves up from
// the third place to t1, and that is the texture the shader returns.
TEST_F(ScriptShaderFunctionsTest, UnknownResourcesAreLoggedAndShiftTheSlots)
{
    setScript(R"(--[[pixelshader@second:
Texture2D a : register(t0);
Texture2D b : register(t1);
float4 second(float4 pos : SV_Position) : SV_Target
{
    return b.Load(int3(pos.xy, 0));
}
]]
)");
    ShaderTest::Image cached = ShaderTest::blank(1, 1, {0, 0, 1, 1});
    auto stored = cache.getOrCreate("tempbuffer", 1, 1);
    // Draws the blue pixel into the cached texture, so that blue in the result can only have come
    // from 'tempbuffer'; the object itself is red.
    ShaderTest::set().copyShader.draw(*stored, *ShaderTest::upload(cached), nullptr);
    image = ShaderTest::upload(ShaderTest::blank(1, 1, {1, 0, 0, 1}));
    const Outcome outcome = run("obj.pixelshader('second', 'object', {'object', 'nothing', 'tempbuffer'})");
    ASSERT_EQ(outcome.error, "");
    ShaderTest::expectNear(ShaderTest::readBack(*image), cached, "second slot");
    std::size_t logged = 0;
    for (const std::string& line : lines()) {
        logged += endsWith(line, "invalid buffer type. name=nothing") ? 1 : 0;
    }
    EXPECT_EQ(logged, 1u);
}

TEST_F(ScriptShaderFunctionsTest, ComputeDispatchesTheGroups)
{
    // The numbers after the constants are the group counts, and left out they come to a single
    // group. A target may be given as a string or as a table with one name.
    const struct {
        const char* script;
        int filled;
    } cases[] = {
        {"obj.computeshader('fill', 'object', nil)", 1},
        {"obj.computeshader('fill', {'object'}, nil, nil, 2)", 2},
        {"obj.computeshader('fill', 'object', nil, {}, 3, 1, 1, 'dot')", 3},
    };
    setScript(kFill);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        image = ShaderTest::upload(ShaderTest::blank(4, 1));
        const Outcome outcome = run(c.script);
        ASSERT_EQ(outcome.error, "");
        // Groups run along x from 0, so with a count of 2 the columns 0 and 1 turn green and 2 and
        // 3 keep their blank value.
        const Image want = ShaderTest::made(4, 1, [&](int x, int) {
            return x < c.filled ? Pixel{0, 1, 0, 1} : Pixel{};
        });
        ShaderTest::expectNear(ShaderTest::readBack(*image), want, "filled");
    }
}

TEST_F(ScriptShaderFunctionsTest, ComputeReadsACopyOfItsOwnTarget)
{
    // Each group moves one pixel a step right: from the copy, the row shifts whole.
    setScript(R"(--[[computeshader@shift:
Texture2D src : register(t0);
RWTexture2D<float4> dst : register(u0);
[numthreads(1, 1, 1)]
void shift(uint3 id : SV_DispatchThreadID)
{
    dst[uint2(id.x + 1, id.y)] = src.Load(int3(id.xy, 0));
}
]]
)");
    const Image picture = ShaderTest::fixture(3, 4, 1);
    image = ShaderTest::upload(picture);
    ASSERT_EQ(run("obj.computeshader('shift', 'object', 'object', nil, 3)").error, "");
    // For a row a b c d, three groups write columns 1 to 3 and the result is a a b c. Column 0 is
    // never written. Reading the target while it changes could carry a further along the row.
    const Image want = ShaderTest::made(4, 1, [&](int x, int) { return picture.at(x == 0 ? 0 : x - 1, 0); });
    ShaderTest::expectNear(ShaderTest::readBack(*image), want, "shifted");
}

TEST_F(ScriptShaderFunctionsTest, RandomIsTheSharedShuffledRamp)
{
    setScript(R"(--[[pixelshader@pick:
Texture2D<float> ramp : register(t0);
float4 pick(float4 pos : SV_Position) : SV_Target
{
    return float4(ramp.Load(int3(pos.xy, 0)), 0.0, 0.0, 1.0);
}
]]
)");
    image = ShaderTest::upload(ShaderTest::blank(8, 2));
    ASSERT_EQ(run("obj.pixelshader('pick', 'object', 'random')").error, "");
    const std::vector<float> ramp = Resource::makeShuffledRamp();
    // The ramp is laid out in rows of 256 values, so the second image row starts at index 256. The
    // 8 by 2 target therefore checks entries 0 to 7 and 256 to 263.
    const Image want = ShaderTest::made(8, 2, [&](int x, int y) {
        return Pixel{ramp[static_cast<std::size_t>(y * 256 + x)], 0, 0, 1};
    });
    ShaderTest::expectNear(ShaderTest::readBack(*image), want, "ramp");
}

TEST_F(ScriptShaderFunctionsTest, SamplersAddressOutsideTheTexture)
{
    // On a one-pixel target uv is 0.5, so the sample is taken at -0.5. 'clamp' moves it to the red
    // edge and 'loop' wraps it to 0.5, also red, while 'clip' and 'dot' return transparent black.
    const struct {
        const char* sampler;
        Pixel want;
    } cases[] = {
        {"'clip'", {0, 0, 0, 0}},
        {"'clamp'", {1, 0, 0, 1}},
        {"'loop'", {1, 0, 0, 1}},
        {"'dot'", {0, 0, 0, 0}},
    };
    // Half a texel to the upper left of the texture.
    setScript(R"(--[[pixelshader@outside:
Texture2D src : register(t0);
SamplerState smp : register(s0);
float4 outside(float4 pos : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return src.Sample(smp, uv - 1.0);
}
]]
)");
    auto stored = cache.getOrCreate("tempbuffer", 1, 1);
    ShaderTest::set().copyShader.draw(*stored, *ShaderTest::upload(ShaderTest::blank(1, 1, {1, 0, 0, 1})), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampler);
        // The target starts green and is drawn with 'copy', so a transparent sample shows as zeros
        // and cannot be mistaken for a draw that never happened.
        image = ShaderTest::upload(ShaderTest::blank(1, 1, {0, 1, 0, 1}));
        const Outcome outcome
            = run(std::string("obj.pixelshader('outside', 'object', 'tempbuffer', nil, 'copy', ") + c.sampler + ")");
        ASSERT_EQ(outcome.error, "");
        ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(1, 1, c.want), "sampled");
    }
}

TEST_F(ScriptShaderFunctionsTest, AShaderOfAnotherScriptIsFoundByItsName)
{
    // A service is created only when none exists yet, and this pointer then keeps it alive until
    // the test ends. The reference taken below depends on that.
    std::unique_ptr<System::Singleton<Effect::EffectService>> own;
    if (System::Singleton<Effect::EffectService>::getInstance() == nullptr) {
        own = std::make_unique<System::Singleton<Effect::EffectService>>();
    }
    auto& service = *System::Singleton<Effect::EffectService>::getInstance();
    auto other = std::dynamic_pointer_cast<Effect::ScriptFilter>(service.registerEffect<Effect::ScriptFilter>(L"他"));
    ASSERT_TRUE(other);
    other->getScriptResource()->text = solidBlock("pixelshader@blue", "blue", "0.0, 0.0, 1.0, 1.0");
    setScript("");
    image = ShaderTest::upload(ShaderTest::blank(1, 1));
    ASSERT_EQ(run("obj.pixelshader('blue@他', 'object', nil)").error, "");
    ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(1, 1, {0, 0, 1, 1}), "blue");
    // Without the @ suffix the shader of the other script is not found, and a suffix naming an
    // unregistered script ends in the same error.
    EXPECT_NE(run("obj.pixelshader('blue', 'object', nil)").error.find("invalid shader name"), std::string::npos);
    EXPECT_NE(run("obj.pixelshader('blue@無い', 'object', nil)").error.find("invalid shader name"),
              std::string::npos);
}

// Block names and the walk over the script text, looked up in the table directly.
TEST_F(ScriptShaderFunctionsTest, BlocksAreFoundByTheirNames)
{
    const std::string red = "1.0, 0.0, 0.0, 1.0";
    // A head without @ names its block after the kind, and blanks around a name are trimmed. The
    // block must open at the start of a line: two leading spaces, or a third dash before the
    // bracket, leave it unseen. The last text is cut at 60 characters, ahead of its closing
    // brackets, and an unclosed block is not taken.
    const struct {
        std::string text;
        const char* name;
        bool pixel;
        bool compute;
    } cases[] = {
        {solidBlock("pixelshader", "pixelshader", red.c_str()), "pixelshader", true, false},
        {solidBlock("pixelshader@  glow  ", "glow", red.c_str()), "glow", true, false},
        {"local a = 1\r\n" + solidBlock("pixelshader@tint", "tint", red.c_str()), "tint", true, false},
        {"  " + solidBlock("pixelshader@tint", "tint", red.c_str()), "tint", false, false},
        {kFill, "fill", false, true},
        {"--\n-" + solidBlock("computeshader@x", "x", red.c_str()), "x", false, false},
        {solidBlock("pixelshader@open", "open", red.c_str()).substr(0, 60), "open", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        setScript(c.text);
        Effect::ScriptResource& resource = *filter->getScriptResource();
        // Both tables are asked for every name, so a block listed under the wrong kind would fail
        // as well.
        EXPECT_EQ(Effect::findPixelShader(resource, c.name) != nullptr, c.pixel);
        EXPECT_EQ(Effect::findComputeShader(resource, c.name) != nullptr, c.compute);
    }
}

// Both blocks compile under one name, and the red one, which stands first in the text, is drawn.
TEST_F(ScriptShaderFunctionsTest, TheFirstOfTwoNamesWins)
{
    setScript(solidBlock("pixelshader@colour", "colour", "1.0, 0.0, 0.0, 1.0")
              + solidBlock("pixelshader@colour", "colour", "0.0, 0.0, 1.0, 1.0"));
    image = ShaderTest::upload(ShaderTest::blank(1, 1));
    ASSERT_EQ(run("obj.pixelshader('colour', 'object', nil)").error, "");
    ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(1, 1, {1, 0, 0, 1}), "first");
}

TEST_F(ScriptShaderFunctionsTest, BracketsInsideTheSourceEndTheBlock)
{
    // The block ends at "a[b[0]]": what follows is Lua, not HLSL, and the cut source fails.
    setScript("--[[pixelshader@cut:\nstatic const int b[1] = {0}; static const float a[1] = {1.0};\n"
              "float4 cut(float4 pos : SV_Position) : SV_Target { return float4(a[b[0]], 0.0, 0.0, 1.0); }\n]]\n");
    EXPECT_EQ(Effect::findPixelShader(*filter->getScriptResource(), "cut"), nullptr);
    EXPECT_EQ(loadFailures(), 1u);
}

// Compiling stops at the first block that fails: 'one' stays usable, while 'three' is unknown
// although its source is valid. Three runs leave a single failure in the log, so the partial
// result is kept and not compiled again at each lookup.
TEST_F(ScriptShaderFunctionsTest, ACompileErrorKeepsTheBlocksBeforeIt)
{
    setScript(solidBlock("pixelshader@one", "one", "1.0, 0.0, 0.0, 1.0")
              + "--[[pixelshader@two:\nfloat4 two(float4 pos : SV_Position) : SV_Target { return nonsense; }\n]]\n"
              + solidBlock("pixelshader@three", "three", "0.0, 0.0, 1.0, 1.0"));
    image = ShaderTest::upload(ShaderTest::blank(1, 1));
    EXPECT_EQ(run("obj.pixelshader('one', 'object', nil)").error, "");
    ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(1, 1, {1, 0, 0, 1}), "one");
    EXPECT_NE(run("obj.pixelshader('two', 'object', nil)").error.find("invalid shader name"), std::string::npos);
    EXPECT_NE(run("obj.pixelshader('three', 'object', nil)").error.find("invalid shader name"), std::string::npos);
    EXPECT_EQ(loadFailures(), 1u);
}

// A compile error counts lines as the script does: "nonsense" stands on the script's line 6
// (the block's second line), CRLF line ends as well as LF.
TEST_F(ScriptShaderFunctionsTest, ACompileErrorNamesTheScriptsLine)
{
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CRLF" : "LF");
        // A capture for each pass keeps the message of the LF round from satisfying the check of
        // the CRLF round.
        LogCapture seen;
        const std::string e = end;
        // The lines are: 1 the comment, 2 the local, 3 empty, 4 the assignment, 5 the block head,
        // 6 the function with the undefined name.
        setScript("-- first" + e + "local a = 1" + e + e + "obj.ox = a" + e + "--[[pixelshader@two:" + e
                  + "float4 two(float4 pos : SV_Position) : SV_Target { return nonsense; }" + e + "]]" + e);
        EXPECT_EQ(Effect::findPixelShader(*filter->getScriptResource(), "two"), nullptr);
        std::string message;
        for (const LogCapture::Line& line : seen.snapshot()) {
            if (line.message.rfind("script shader load faild [テスト]\n", 0) == 0) {
                message = line.message;
            }
        }
        // The message gives the block's name followed by the line in brackets.
        EXPECT_NE(message.find(".two(6): "), std::string::npos) << message;
    }
}

TEST_F(ScriptShaderFunctionsTest, AReloadCompilesTheNewText)
{
    Effect::ScriptResource& resource = *filter->getScriptResource();
    resource.text = solidBlock("pixelshader@colour", "colour", "1.0, 0.0, 0.0, 1.0");
    resource.shaders.reset();
    image = ShaderTest::upload(ShaderTest::blank(1, 1));
    ASSERT_EQ(run("obj.pixelshader('colour', 'object', nil)").error, "");
    // The text changes here without a reset, on purpose: the next run must still draw red from the
    // kept shaders.
    resource.text = solidBlock("pixelshader@colour", "colour", "0.0, 1.0, 0.0, 1.0");
    ASSERT_EQ(run("obj.pixelshader('colour', 'object', nil)").error, "");
    ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(1, 1, {1, 0, 0, 1}), "kept");
    // Reloading is what discards the compiled shaders, so the same call now draws green.
    filter->reloadScript({L"テスト", resource.text});
    ASSERT_EQ(run("obj.pixelshader('colour', 'object', nil)").error, "");
    ShaderTest::expectNear(ShaderTest::readBack(*image), ShaderTest::blank(1, 1, {0, 1, 0, 1}), "reloaded");
}

}  // namespace
