/*
 * Checks the shared blend, sampler and rasterizer states by their visible effect: most tests
 * upload small images, draw them through a shader with a chosen state, read the target back and
 * compare it with an image computed on the CPU. Others compare the context's call counters, look
 * at state objects and script names, or expect a thrown error. The device, its context and the
 * state lists are shared by the tests, so bindings and states made on request can outlive the test
 * that made them. States are addressed by index, and the expected results here are tied to those
 * indexes.
 */
#include "media/resource/ShaderStateResource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ShaderTestSupport.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/VertexShader.h"
#include "platform/gpu/ContextScope.h"

namespace shader_state_test {

namespace {

using namespace ShaderTest;

// The first draw brings the context to a known state, so that the second, identical one may raise
// the draw counter and none of the other five counters compared here.
TEST(ShaderState, ConsecutivePassesReachGlOnce)
{
    struct AlphaOffset {
        float alpha;
        std::int32_t offset[2];
    };
    auto cb = constantsOf(AlphaOffset{0.5f, {0, 0}});
    auto texture = upload(fixture(1));
    auto target = upload(blank(4, 4));
    auto& context = *Media::Direct3DService::Get().context;
    set().alphaOffsetShader.draw(*target, *texture, cb, nullptr);
    // A copy of the counters, so the next draw cannot change the values it is compared with.
    const auto before = context.counters();
    set().alphaOffsetShader.draw(*target, *texture, cb, nullptr);
    const auto after = context.counters();
    EXPECT_EQ(after.draws, before.draws + 1);
    EXPECT_EQ(after.programStages, before.programStages);
    EXPECT_EQ(after.blendStates, before.blendStates);
    EXPECT_EQ(after.rasterizerStates, before.rasterizerStates);
    EXPECT_EQ(after.uniformUploads, before.uniformUploads);
    EXPECT_EQ(after.vertexInputs, before.vertexInputs);
    // New bytes in the same buffer are set again; another shader changes one stage.
    const AlphaOffset other{0.25f, {0, 0}};
    // The buffer object stays the same and only its contents change. Remembering which buffer was
    // bound last is therefore not enough to decide that an upload can be skipped.
    context.updateSubresource(cb, &other);
    set().alphaOffsetShader.draw(*target, *texture, cb, nullptr);
    EXPECT_EQ(context.counters().uniformUploads, after.uniformUploads + 1);
    set().copyShader.draw(*target, *texture, nullptr);
    // Measured from the snapshot taken before the 0.25 draw, so it spans two passes: the alpha
    // draw must add no stage change and the switch to the copy shader exactly one.
    EXPECT_EQ(context.counters().programStages, after.programStages + 1);
    expectNear(readBack(*target), fixture(1), "copy after alpha");
}

// The target stays bound between passes: a pass onto another target, or onto one whose
// framebuffer name was freed and handed out again, must still land on its own target.
TEST(ShaderState, PassesLandOnTheirOwnTargetWhileTheBindingIsKept)
{
    struct AlphaOffset {
        float alpha;
        std::int32_t offset[2];
    };
    // The two alphas make the passes tell themselves apart: 0.5 leaves a halved image and 1.0 the
    // source itself, so a pass that lands on the wrong target shows up in the pixels.
    auto half = constantsOf(AlphaOffset{0.5f, {0, 0}});
    auto whole = constantsOf(AlphaOffset{1.0f, {0, 0}});
    const Image source = fixture(2);
    const Image halved = made(4, 4, [&](int x, int y) { return scale(source.at(x, y), 0.5f); });
    auto texture = upload(source);
    auto first = upload(blank(4, 4));
    auto second = upload(blank(4, 4));
    auto& context = *Media::Direct3DService::Get().context;
    set().alphaOffsetShader.draw(*first, *texture, half, nullptr);
    // Taken after the first draw has bound the target, so a repeated draw onto it must leave this
    // number unchanged.
    const auto binds = context.counters().framebufferBinds;
    set().alphaOffsetShader.draw(*first, *texture, half, nullptr);
    EXPECT_EQ(context.counters().framebufferBinds, binds);
    set().alphaOffsetShader.draw(*second, *texture, half, nullptr);
    set().alphaOffsetShader.draw(*first, *texture, whole, nullptr);
    // The first target held the halved image before its last pass. Finding the full source here
    // shows that the pass went back to it and did not stay on the second target.
    expectNear(readBack(*first), source, "first target, back to it");
    expectNear(readBack(*second), halved, "second target");

    // The bound target goes with eight more textures after it, past what the pool keeps.
    set().alphaOffsetShader.draw(*first, *texture, half, nullptr);
    // Drops the test's own reference while this target is still the last one drawn to, which is
    // the case where a remembered binding could go stale.
    first.reset();
    // Widths 5 to 12 give eight textures, none of them the size of the 4x4 targets, each released
    // as soon as it is made.
    for (int width = 5; width < 13; ++width) {
        upload(blank(width, 2)).reset();
    }
    // Same size as the released target, so it may be given the same name. The pass after it must
    // still bind it afresh.
    auto third = upload(blank(4, 4));
    set().alphaOffsetShader.draw(*third, *texture, whole, nullptr);
    expectNear(readBack(*third), source, "target made after the bound one went");
    expectNear(readBack(*second), halved, "second target untouched");
}

TEST(ShaderState, StatesAreMadeOnceOnFirstRequest)
{
    auto& lists = shared();
    // Holds only while nothing has requested blend state 7 earlier in the process. The other tests
    // here use other blend indexes; a new case that draws with 7 could make this check depend on
    // test order.
    EXPECT_EQ(lists.blendStates.entries[7].resource, nullptr);
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::shared_ptr<Platform::Gpu::BlendState>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it; the two references
        // stay valid because the threads are joined before the test ends.
        threads.emplace_back([&seen, &lists, i] { seen[i] = lists.blendStates.state(7); });
    }
    // Joining comes before the reads of the results, which makes the writes of the threads visible
    // here without a lock.
    for (auto& t : threads) {
        t.join();
    }
    // Comparing shared pointers compares addresses, so equal settings in separate objects would
    // not pass: the racing requests must all get one object.
    for (const auto& s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
    EXPECT_EQ(lists.blendStates.state(7), seen[0]);
    EXPECT_EQ(lists.samplerStates.state(3), lists.samplerStates.state(3));
    EXPECT_EQ(lists.rasterizerStates.state(2), lists.rasterizerStates.state(2));
    // State 4 is the one scripts call "copy"; it has blending switched off, which is why other
    // tests use it to write source pixels unchanged.
    const auto& off = lists.blendStates.state(4)->desc();
    EXPECT_FALSE(off.enable);
    EXPECT_EQ(off.srcBlend, 1u);
    EXPECT_EQ(off.destBlend, 1u);
    EXPECT_EQ(off.blendOp, 1u);
    // The highest blend index drawn with in these tests is 21; a request for 22 must throw rather
    // than read beyond the entries.
    EXPECT_THROW(lists.blendStates.state(22), std::out_of_range);
}

TEST(ShaderState, ScriptNamesMapExactly)
{
    const struct {
        const char* name;
        std::size_t index;
    } blends[] = {{"draw", 0}, {"copy", 4}, {"mask", 8}, {"add", 12}};
    for (const auto& b : blends) {
        EXPECT_EQ(Shader::BlendStateList::indexOfScriptName(b.name), b.index);
    }
    // Near misses: wrong case, a trailing space, an empty name and an unknown word. Each must be
    // refused, not trimmed, folded or mapped to a default.
    for (const char* bad : {"Draw", "copy ", "", "sub", "ADD"}) {
        try {
            Shader::BlendStateList::indexOfScriptName(bad);
            // Reached only when no exception came. It records the failure without leaving the
            // test, so the remaining names are still tried.
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; whatever follows the prefix is left open.
            EXPECT_EQ(std::string(e.what()).rfind("invalid shader blend mode", 0), 0u);
        }
    }
    const struct {
        const char* name;
        std::size_t index;
    } samplers[] = {{"clip", 0}, {"clamp", 1}, {"loop", 2}, {"mirror", 3}, {"dot", 5}};
    for (const auto& b : samplers) {
        EXPECT_EQ(Shader::SamplerStateList::indexOfScriptName(b.name), b.index);
    }
    for (const char* bad : {"Clip", "border", "dot ", ""}) {
        try {
            Shader::SamplerStateList::indexOfScriptName(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("invalid shader sampler type", 0), 0u);
        }
    }
}

// Blend states by read-back: source s over frame d through the state, factor f where it takes one.
TEST(ShaderState, BlendStatesComposeAsTheirFactorsSay)
{
    const Image source = fixture(2);
    const Image frame = fixture(11);
    auto texture = upload(source);
    const float f = 0.25f;
    using Rule = std::function<Pixel(const Pixel&, const Pixel&)>;
    // Each row gives a state index, whether the draw passes a blend factor, and the CPU formula
    // for the result from source pixel s and frame pixel d.
    const struct {
        std::size_t index;
        bool factor;
        Rule reference;
    } cases[] = {
        {0, false, [](const Pixel& s, const Pixel& d) { return mix(s, Pixel{s[0] + d[0], s[1] + d[1], s[2] + d[2], s[3] + d[3]}, 1 - s[3]); }},
        {4, false, [](const Pixel& s, const Pixel&) { return s; }},
        {3, false, [](const Pixel& s, const Pixel& d) {
             // Source colour counts by the frame's alpha and frame colour by what the source alpha
             // leaves; the frame's alpha is kept. With source 0.8, frame 0.4 and both alphas 0.5,
             // the result is 0.4 + 0.2 = 0.6.
             return Pixel{s[0] * d[3] + d[0] * (1 - s[3]), s[1] * d[3] + d[1] * (1 - s[3]),
                          s[2] * d[3] + d[2] * (1 - s[3]), d[3]};
         }},
        {10, false, [](const Pixel& s, const Pixel& d) { return Pixel{d[0] * s[3], d[1] * s[3], d[2] * s[3], s[3]}; }},
        {11, false, [](const Pixel& s, const Pixel& d) { return Pixel{d[0] * s[0], d[1] * s[1], d[2] * s[2], d[3]}; }},
        {16, false, [](const Pixel& s, const Pixel& d) {
             return Pixel{std::max(s[0], d[0]), std::max(s[1], d[1]), std::max(s[2], d[2]), std::max(s[3], d[3])};
         }},
        {17, false, [](const Pixel& s, const Pixel& d) { return Pixel{d[0] * s[3], d[1] * s[3], d[2] * s[3], d[3]}; }},
        {19, false, [](const Pixel& s, const Pixel& d) {
             // Adds the source weighted by the frame's alpha to the full frame colour, and leaves
             // the frame's alpha as it was.
             return Pixel{s[0] * d[3] + d[0], s[1] * d[3] + d[1], s[2] * d[3] + d[2], d[3]};
         }},
        {14, true, [f](const Pixel& s, const Pixel& d) {
             // Colour and alpha follow different rules here: only alpha fades the frame. With f =
             // 0.25, source alpha 0.8 and frame alpha 0.5, the alpha becomes 0.2 + 0.5 * 0.2 =
             // 0.3.
             return Pixel{s[0] * f + d[0], s[1] * f + d[1], s[2] * f + d[2], s[3] * f + d[3] * (1 - s[3])};
         }},
        {20, true, [f](const Pixel& s, const Pixel& d) { return mix(d, s, f); }},
        {21, true, [f](const Pixel& s, const Pixel& d) { return mix(s, d, f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Target and render buffer are made anew for each case, so one state's result never
        // becomes the next one's frame.
        auto target = upload(frame);
        Media::RenderBuffer render(10, 1, 0);
        render.createTexture2D(4, 4);
        {
            // The render buffer starts as the frame.
            Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
            // The destination comes first. What is copied in here is the d of the formulas, since
            // blending combines the drawn source with what the render buffer already holds.
            Media::Direct3DService::Get().context->copyResource(render.texture, target->texture);
        }
        const float factor[4] = {f, f, f, f};
        set().copyShader.draw(render, *texture, shared().blendStates.state(c.index), c.factor ? factor : nullptr);
        set().copyShader.draw(*target, render);
        // By now the target no longer holds the frame: the second copy pass has replaced it with
        // the blended render buffer, so that it can be read back.
        const Image want = made(4, 4, [&](int x, int y) { return c.reference(source.at(x, y), frame.at(x, y)); });
        expectNear(readBack(*target), want, "state " + std::to_string(c.index));
    }
}

// States 5 and 6 mix by the second output's alpha (copyTwoShader: texture1 feeds it).
TEST(ShaderState, DualSourceStatesWeighBySecondOutput)
{
    const Image first = fixture(3);
    const Image second = fixture(7);
    const Image frame = fixture(13);
    auto t0 = upload(first);
    auto t1 = upload(second);
    for (std::size_t index : {5u, 6u}) {
        SCOPED_TRACE(index);
        auto target = upload(frame);
        set().copyTwoShader.draw(*target, *t0, *t1, shared().blendStates.state(index));
        const Image want = made(4, 4, [&](int x, int y) {
            // Only the alpha of the second image enters the expected result; its colour must not
            // show up in the target.
            const float w = second.at(x, y)[3];
            // Both states use the same weight with the two images swapped, so one set of inputs
            // checks both directions.
            return index == 5 ? mix(first.at(x, y), frame.at(x, y), w) : mix(frame.at(x, y), first.at(x, y), w);
        });
        expectNear(readBack(*target), want, "dual source");
    }
}

// A textured pass reading at 3 uv - 1: columns and rows 0 and 3 fall outside the texture,
// 1 and 2 land on the centres of texels 0 and 3.
TEST(ShaderState, SamplersOutsideTheTexture)
{
    shared();
    Media::PixelShader outside;
    // On a 4 pixel wide target uv is 0.125, 0.375, 0.625 and 0.875, which becomes -0.625, 0.125,
    // 0.875 and 1.625. In texels that is -2.5, 0.5, 3.5 and 6.5, the centres of texels -3, 0, 3
    // and 6, so filtering between neighbours does not disturb the comparison.
    outside.compile("outside.hlsl",
                    "SamplerState sampler0 : register(s0);\nTexture2D texture0 : register(t0);\n"
                    "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD) : SV_Target\n"
                    "{ return texture0.Sample(sampler0, uv * 3.0 - 1.0); }\n",
                    "main");
    const Image source = fixture(10);
    auto texture = upload(source);
    // Texel index for the four target columns under each address mode; -1 reads the border.
    const int border[4] = {-1, 0, 3, -1};
    // Texels -3 and 6 are pulled to the nearest edge, 0 and 3.
    const int clamp[4] = {0, 0, 3, 3};
    // Repeats every four texels: -3 + 4 = 1 and 6 - 4 = 2.
    const int wrap[4] = {1, 0, 3, 2};
    // Reflects at the edges: going left from 0 the texels read 0, 1, 2, so -3 gives 2; going right
    // from 3 they read 3, 2, 1, so 6 gives 1.
    const int mirror[4] = {2, 0, 3, 1};
    const struct {
        std::size_t index;
        // Columns and rows have separate tables because state 4 mirrors across but reads the
        // border above and below.
        const int* columns;
        const int* rows;
        // Matters only where a table holds -1; for the clamp, wrap and mirror rows without a
        // border the value is never used.
        float borderValue;
    } cases[] = {
        {0, border, border, 0.0f}, {5, border, border, 0.0f}, {7, border, border, 1.0f},
        {1, clamp, clamp, 0.0f},   {6, clamp, clamp, 0.0f},   {2, wrap, wrap, 0.0f},
        {3, mirror, mirror, 0.0f}, {4, mirror, border, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto target = upload(blank(4, 4));
        // The draw call takes no sampler argument, so the state under test has to be bound
        // beforehand.
        Media::Direct3DService::Get().bindPixelSampler0(shared().samplerStates.state(c.index));
        outside.draw(*target, *texture, nullptr);
        const Image want = made(4, 4, [&](int x, int y) {
            const int tx = c.columns[x];
            const int ty = c.rows[y];
            // One axis outside is enough for the border. With state 4, target pixel (0, 0) has
            // column 2 but row -1 and gives the border value, while (0, 1) reads texel (2, 0).
            if (tx < 0 || ty < 0) {
                return Pixel{c.borderValue, c.borderValue, c.borderValue, c.borderValue};
            }
            return source.at(tx, ty);
        });
        expectNear(readBack(*target), want, "sampler");
    }
}

// Freed GL names may come back: after a shader is freed, unbinding a sampler must still reach GL.
TEST(ShaderState, UnbindingAfterAFreedObjectReachesGl)
{
    shared();
    auto& d3d = Media::Direct3DService::Get();
    Media::PixelShader outside;
    outside.compile("outside.hlsl",
                    "SamplerState sampler0 : register(s0);\nTexture2D texture0 : register(t0);\n"
                    "float4 main(float4 p : SV_Position, float2 uv : TEXCOORD) : SV_Target\n"
                    "{ return texture0.Sample(sampler0, uv * 3.0 - 1.0); }\n",
                    "main");
    auto texture = upload(fixture(10));
    auto target = upload(blank(4, 4));
    d3d.bindPixelSampler0(shared().samplerStates.state(7));
    outside.draw(*target, *texture, nullptr);
    // Pixel (0, 0) samples outside the texture, so white here proves that state 7 was in effect
    // before the unbinding is tried.
    EXPECT_EQ(readBack(*target).at(0, 0), (Pixel{1, 1, 1, 1}));
    {
        // Lives only for this block, so a shader is created and freed between binding the sampler
        // and unbinding it.
        Media::PixelShader temporary;
        temporary.compile("temporary.hlsl", "float4 main(float4 p : SV_Position) : SV_Target { return p; }", "main");
    }
    // If this were dropped as already done, the next draw would still show the white border at (0,
    // 0).
    d3d.bindPixelSampler0(nullptr);
    outside.draw(*target, *texture, nullptr);
    EXPECT_LT(readBack(*target).at(0, 0)[3], 1.0f);  // the texture's own addressing, not the white border
}

// Triangles of position and colour through drawTriangle: state 1 culls the counter-clockwise
// one, state 2 draws only edges.
TEST(ShaderState, RasterizerStatesCullAndOutline)
{
    shared();
    auto& d3d = Media::Direct3DService::Get();
    Media::VertexShader vertex;
    std::vector<std::uint8_t> blob;
    Media::ShaderCompile::compileFromMemory(
        blob, "triangle.hlsl",
        "struct Output { float4 pos : SV_Position; float4 color : COLOR; };\n"
        "Output main(float4 pos : POSITION, float4 color : COLOR) { Output o; o.pos = pos; o.color = color; return o; }\n",
        "main", "vs_5_0");
    vertex.loadFromMemory(blob.data(), blob.size());
    Media::PixelShader pixel;
    pixel.compile("color.hlsl", "float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }",
                  "main");
    // Without a draw routine this shader is not drawn through draw() as the others are; the lambda
    // below binds both stages, the layout and the states itself. The assertion stops the test if
    // that ever changes.
    ASSERT_FALSE(static_cast<bool>(pixel.drawRoutine));
    // Clockwise on screen (y up in NDC, row 0 at the top): top-left, top-right, bottom-left.
    const float clockwise[3][7] = {{-1, 1, 0, 1, 0, 0, 1}, {1, 1, 0, 1, 0, 0, 1}, {-1, -1, 0, 1, 0, 0, 1}};
    // Each vertex is x, y, z and then four colour values, in the order of the vertex shader's
    // inputs. This triangle covers the bottom-right half and shares the diagonal with the
    // clockwise one, so together they fill the target.
    const float counter[3][7] = {{1, 1, 0, 0, 1, 0, 1}, {-1, -1, 0, 0, 1, 0, 1}, {1, -1, 0, 0, 1, 0, 1}};
    // Target, states, shaders and input layout must all be set before the first triangle. Blend
    // state 4 keeps the vertex colours unmixed, so the pixels can be compared exactly, and the
    // target is unbound again before the scope closes.
    const auto drawBoth = [&](std::size_t state, Media::ResourceBuffer& target) {
        Platform::Gpu::ContextScope scope(*d3d.device);
        d3d.setRenderTargetResource(target);
        d3d.bindRasterizerState(shared().rasterizerStates.state(state));
        d3d.bindBlendState(shared().blendStates.state(4), nullptr);
        d3d.bindVertexShader(vertex.shader);
        d3d.context->iaSetInputLayout(vertex.inputLayout);
        d3d.bindPixelShader(pixel.shader);
        d3d.drawTriangle(clockwise);
        d3d.drawTriangle(counter);
        d3d.context->setRenderTarget(nullptr);
    };
    auto solid = upload(blank(8, 8));
    drawBoth(0, *solid);
    auto culled = upload(blank(8, 8));
    drawBoth(1, *culled);
    auto wire = upload(blank(8, 8));
    drawBoth(2, *wire);
    const Image a = readBack(*solid);
    const Image b = readBack(*culled);
    const Image w = readBack(*wire);
    EXPECT_EQ(a.at(0, 0), (Pixel{1, 0, 0, 1}));  // above the diagonal: the clockwise one
    EXPECT_EQ(a.at(7, 7), (Pixel{0, 1, 0, 1}));
    EXPECT_EQ(b.at(0, 0), (Pixel{1, 0, 0, 1}));
    EXPECT_EQ(b.at(7, 7), (Pixel{0, 0, 0, 0}));  // counter-clockwise: culled
    EXPECT_EQ(w.at(3, 1), (Pixel{0, 0, 0, 0}));  // inside the clockwise triangle: not filled
    int edge = 0;
    // Counts the pixels that were touched at all. On 8x8 an ideal outline has 28 border pixels and
    // 6 more on the diagonal, 34 in total, while filled triangles would give 64. The limits leave
    // room for edge lines that fall just off the target.
    for (const auto& p : w.pixels) {
        edge += p[3] > 0 ? 1 : 0;
    }
    EXPECT_GT(edge, 8);
    EXPECT_LT(edge, 40);
}

}  // namespace

namespace {

// An input whose type has no vertex format is refused by the device, naming the layer call.
TEST(ShaderState, InputLayoutRefusesUnknownFormats)
{
    shared();
    std::vector<std::uint8_t> blob;
    Media::ShaderCompile::compileFromMemory(blob, "flag.hlsl",
                                            "float4 main(float4 pos : POSITION, uint flag : FLAG) : SV_Position\n"
                                            "{ return flag != 0 ? pos : -pos; }\n",
                                            "main", "vs_5_0");
    Platform::Gpu::Shader::Reflection reflection;
    std::vector<std::uint32_t> spirv;
    // Splits the compiled blob into its description of the inputs and its code, so that one can be
    // altered without the other. Both assertions are fatal because the second input is indexed
    // further down.
    ASSERT_TRUE(Platform::Gpu::Shader::unpackBlob(blob.data(), blob.size(), reflection, spirv));
    ASSERT_EQ(reflection.inputs.size(), 2u);
    Media::VertexShader vertex;
    vertex.loadFromMemory(blob.data(), blob.size());
    EXPECT_EQ(vertex.inputLayout->elements()[1].format, 42u);
    EXPECT_EQ(vertex.inputLayout->elements()[1].offset, 12u);  // after three position floats
    // The same shader with an input type no format fits.
    reflection.inputs[1].componentType = Platform::Gpu::Shader::ComponentType::Unknown;
    // The code is packed again unchanged, so only the edited input type differs from the blob that
    // loaded before.
    const auto odd = Platform::Gpu::Shader::packBlob(reflection, spirv);
    try {
        // Loads into an object that already holds a valid layout, so the refusal has to come from
        // creating the new one.
        vertex.loadFromMemory(odd.data(), odd.size());
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        // The message must begin with the device call that failed, and the next check finds the
        // method that made the call anywhere in the text.
        EXPECT_EQ(text.rfind("Direct3D.device->createInputLayout() failed.", 0), 0u) << text;
        EXPECT_NE(text.find("Media::VertexShader::createInputLayout()"), std::string::npos);
    }
}

}  // namespace

}  // namespace shader_state_test
