/*
 * Tests the shader path from HLSL text to pixels. The first tests compile small shaders and
 * inspect the reflection unpacked from the blob, the compiler's messages, or the text rewritten
 * for rasterizer-ordered textures and the fragment interlock. One test compares embedded blobs
 * with a fresh compile of their sources. The last three draw with the shared device and read the
 * target back, so that constant packing, texture arrays and remainders are checked by value. These
 * bind their own constants and samplers around the draw and clear them afterwards, because the
 * context outlives the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GpuTestSupport.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/shader/GlslEmitter.h"
#include "platform/gpu/shader/HlslCompiler.h"
#include "shaders/BuiltinShader.h"

namespace shader_compile_test {

namespace {

using namespace Platform::Gpu;
using Platform::Gpu::Shader::ComponentType;
using Platform::Gpu::Shader::Reflection;

// Unpacks the blob into its reflection and its SPIR-V words; the words are dropped, since callers
// compare only the reflection. A blob that can't be unpacked is recorded as a test failure.
Reflection reflect(const std::vector<std::uint8_t>& blob)
{
    Reflection r;
    std::vector<std::uint32_t> spirv;
    EXPECT_TRUE(Platform::Gpu::Shader::unpackBlob(blob.data(), blob.size(), r, spirv));
    return r;
}

TEST(ShaderCompile, UnusedUpperCaseInputKeepsItsCaseAndPlace)
{
    const auto r = reflect(GpuTest::compile(R"(
struct Input { float4 pos : SV_POSITION; float2 uv : TexCoord1; };
float4 main(Input i, nointerpolation uint id : BLENDINDICES3) : SV_Target { return float4(i.uv, 0, 1); }
)", "ps_5_0"));
    // Struct members are flattened in order and the separate parameter follows them: pos, uv, id.
    // Neither pos nor id is read by the shader, yet both must be listed.
    ASSERT_EQ(r.inputs.size(), 3u);
    EXPECT_EQ(r.inputs[0].semanticName, "SV_POSITION");
    EXPECT_EQ(r.inputs[0].mask, 0xFu);
    EXPECT_EQ(r.inputs[0].componentType, ComponentType::Float32);
    // The trailing digit of TexCoord1 is split off as the semantic index, while the letters keep
    // the case of the source.
    EXPECT_EQ(r.inputs[1].semanticName, "TexCoord");
    EXPECT_EQ(r.inputs[1].semanticIndex, 1u);
    // The mask has one bit for each component: a float2 sets the low two, 0x3, and a float4 sets
    // 0xF.
    EXPECT_EQ(r.inputs[1].mask, 0x3u);
    EXPECT_EQ(r.inputs[2].semanticName, "BLENDINDICES");
    EXPECT_EQ(r.inputs[2].semanticIndex, 3u);
    EXPECT_EQ(r.inputs[2].componentType, ComponentType::Uint32);
    // Register 2 shows that the unread pos still takes up its place; leaving it out would shift id
    // down.
    EXPECT_EQ(r.inputs[2].registerIndex, 2u);
}

TEST(ShaderCompile, ConstantBufferKeepsHlslPacking)
{
    const auto r = reflect(GpuTest::compile(R"(
cbuffer constant0 : register(b0) { float alpha; int2 offset; float4 color; };
Texture2D texture0 : register(t2);
SamplerState sampler0 : register(s1);
float4 main(float4 pos : SV_Position) : SV_Target
{ return texture0.Sample(sampler0, pos.xy * alpha + offset) + color; }
)", "ps_5_0"));
    ASSERT_EQ(r.constantBuffers.size(), 1u);
    const auto& cb = r.constantBuffers[0];
    EXPECT_EQ(cb.slot, 0u);
    ASSERT_EQ(cb.members.size(), 3u);
    EXPECT_EQ(cb.members[0].name, "alpha");
    EXPECT_EQ(cb.members[0].offset, 0u);
    EXPECT_EQ(cb.members[1].name, "offset");
    // HLSL packs into 16-byte rows. alpha fills bytes 0 to 3 and offset fits behind it at 4 to 11.
    // color needs 16 bytes, which the rest of the row can't hold, so it starts at 16.
    EXPECT_EQ(cb.members[1].offset, 4u);
    EXPECT_EQ(cb.members[2].offset, 16u);
    // The bindings are scanned for kind and slot together, so the test doesn't depend on their
    // order.
    bool texture = false, sampler = false;
    for (const auto& b : r.bindings) {
        texture = texture || (b.kind == Platform::Gpu::Shader::BindingKind::Texture && b.slot == 2);
        sampler = sampler || (b.kind == Platform::Gpu::Shader::BindingKind::Sampler && b.slot == 1);
    }
    EXPECT_TRUE(texture);
    EXPECT_TRUE(sampler);
}

TEST(ShaderCompile, ErrorsCarryTheCompilerMessages)
{
    std::vector<std::uint8_t> blob;
    std::string messages;
    EXPECT_FALSE(Platform::Gpu::Shader::compileHlsl("broken.hlsl", "float4 main() : SV_Target { return undefinedName; }",
                                                    "main", Platform::Gpu::Shader::Stage::Pixel, blob, messages));
    // The unknown identifier has to appear in the messages, so a failure for some unrelated reason
    // doesn't satisfy the test.
    EXPECT_NE(messages.find("undefinedName"), std::string::npos) << messages;
    EXPECT_NE(messages.find("ERROR"), std::string::npos) << messages;
}

TEST(ShaderCompile, RasterizerOrderedTextureIsCompiledAsReadWriteAndRecorded)
{
    const auto r = reflect(GpuTest::compile(R"(
RasterizerOrderedTexture2D<float4> target : register(u1);
float4 main(float4 pos : SV_Position) : SV_Target { target[uint2(pos.xy)] = 1; return 0; }
)", "ps_5_0"));
    // The slot comes from register(u1) and is kept in the reflection, because the ordering is no
    // longer visible once the type has been replaced by its plain read-write form.
    ASSERT_EQ(r.rasterizerOrderedSlots.size(), 1u);
    EXPECT_EQ(r.rasterizerOrderedSlots[0], 1u);
}

TEST(ShaderCompile, RasterizerOrderedDeclarationsAreFoundByTheirShape)
{
    // Holds the input text, the text expected after replacement, and the slots expected to be
    // reported.
    struct Case {
        std::string text;
        std::string plain;
        std::vector<std::uint32_t> slots;
    };
    const std::string longName(100000, 'n');
    // Replacing the type name and reporting a slot are separate results. "u 7", a missing space
    // after ">" and a number too large for a slot still get the type replaced but report nothing.
    // Names that merely contain the type name stay untouched. Slots come in source order, 12
    // before 3, and whitespace or newlines around the colon are accepted.
    const std::vector<Case> cases = {
        {"RasterizerOrderedTexture2D<float4> t : register(u1);", "RWTexture2D<float4> t : register(u1);", {1}},
        {"RasterizerOrderedTexture2D t:register( u 7 );", "RWTexture2D t:register( u 7 );", {}},
        {"RasterizerOrderedTexture2D t : register(u12) ;\nRasterizerOrderedTexture2D <uint> s\n:\nregister (u3)",
         "RWTexture2D t : register(u12) ;\nRWTexture2D <uint> s\n:\nregister (u3)", {12, 3}},
        {"RasterizerOrderedTexture2D<float4>t : register(u1);", "RWTexture2D<float4>t : register(u1);", {}},
        {"MyRasterizerOrderedTexture2D x; RasterizerOrderedTexture2DEx y;",
         "MyRasterizerOrderedTexture2D x; RasterizerOrderedTexture2DEx y;", {}},
        {"RasterizerOrderedTexture2D t : register(u99999999999);", "RWTexture2D t : register(u99999999999);", {}},
        {"RasterizerOrderedTexture2D", "RWTexture2D", {}},
        // Outside text far longer than any real shader: scanned without recursion.
        {"RasterizerOrderedTexture2D<" + longName, "RWTexture2D<" + longName, {}},
        {"RasterizerOrderedTexture2D " + longName + " : register(u2)", "RWTexture2D " + longName + " : register(u2)", {2}},
    };
    for (const auto& c : cases) {
        // The vector starts with a stray 42 that no case expects, so the function has to clear old
        // contents even when it finds no slot.
        std::vector<std::uint32_t> slots{42};
        // The output is cut to 80 characters, because two of the cases are over 100000 long.
        EXPECT_EQ(Platform::Gpu::Shader::replaceRasterizerOrdered(c.text, slots), c.plain) << c.text.substr(0, 80);
        EXPECT_EQ(slots, c.slots) << c.text.substr(0, 80);
    }
}

TEST(ShaderCompile, WarningFailsTheCompile)
{
    std::vector<std::uint8_t> blob;
    std::string messages;
    EXPECT_FALSE(Platform::Gpu::Shader::compileHlsl(
        "warn.hlsl",
        "Texture2D t : register(ps_5_0, t0);\n"
        "float4 main(float4 p : SV_Position) : SV_Target { return t.Load(int3(p.xy, 0)); }",
        "main", Platform::Gpu::Shader::Stage::Pixel, blob, messages));
    // Looking for WARNING shows that the compile was turned down because of a warning rather than
    // some other error.
    EXPECT_NE(messages.find("WARNING"), std::string::npos) << messages;
}

TEST(ShaderCompile, IncludesAreRelativeToTheSourceName)
{
    // QV_TEST_TMP must be set, as a std::string can't be built from a null pointer.
    const std::string dir = std::string(std::getenv("QV_TEST_TMP")) + "/inc";
    std::filesystem::create_directories(dir + "/sub");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the compiler opens it.
    std::ofstream(dir + "/sub/common.hlsli") << "float4 shade(float4 p) { return p * 0.5; }\n";
    std::vector<std::uint8_t> blob;
    std::string messages;
    EXPECT_TRUE(Platform::Gpu::Shader::compileHlsl(
        dir + "/main.hlsl",
        "#include \"sub/common.hlsli\"\nfloat4 main(float4 p : SV_Position) : SV_Target { return shade(p); }",
        "main", Platform::Gpu::Shader::Stage::Pixel, blob, messages))
        << messages;
    // The same text under a directory that lacks the include has to fail, so the lookup depends on
    // the source name given and not on the file found a moment ago.
    EXPECT_FALSE(Platform::Gpu::Shader::compileHlsl(
        "/nowhere/main.hlsl",
        "#include \"sub/common.hlsli\"\nfloat4 main(float4 p : SV_Position) : SV_Target { return shade(p); }",
        "main", Platform::Gpu::Shader::Stage::Pixel, blob, messages));
}

TEST(ShaderCompile, InterlockWrapsTheWholeBody)
{
    const std::string glsl = "#version 450\nlayout(location = 0) out vec4 o;\nvoid main()\n{\n    o = vec4(1.0);\n}\n";
    const std::string wrapped = Platform::Gpu::Shader::withInterlock(glsl);
    const auto begin = wrapped.find("beginInvocationInterlockARB();");
    // The semicolon makes this match the call; the definition has the same name and parentheses
    // but no semicolon behind them.
    const auto call = wrapped.find("qv_ordered_main();");
    const auto end = wrapped.find("endInvocationInterlockARB();");
    ASSERT_NE(begin, std::string::npos);
    EXPECT_LT(begin, call);
    EXPECT_LT(call, end);
    EXPECT_NE(wrapped.find("void qv_ordered_main()"), std::string::npos);
    EXPECT_NE(wrapped.find("#extension GL_ARB_fragment_shader_interlock : require"), std::string::npos);
    // GLSL wants #version ahead of everything but comments and whitespace, so the extension line
    // must be inserted after it and not at the front of the text.
    EXPECT_EQ(wrapped.find("#version 450"), 0u);
}

// The blobs made at build time and the run-time compile of the same text agree.
TEST(ShaderCompile, BuiltinShadersMatchRunTimeCompile)
{
    const std::string dir = std::string(std::getenv("QV_SOURCE_DIR")) + "/shaders/";
    const struct {
        const char* name;
        const char* file;
        const char* profile;
    } cases[] = {
        {"copyShader", "copyShader.ps.hlsl", "ps_5_0"},
        {"yuvToRgbShader", "yuvToRgbShader.ps.hlsl", "ps_5_0"},
        {"textureVertexShader", "textureVertexShader.vs.hlsl", "vs_5_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* builtin = Shaders::findBuiltinShader(c.name);
        ASSERT_NE(builtin, nullptr);
        Reflection embedded;
        std::vector<std::uint32_t> spirv;
        // Only the embedded reflection takes part in the comparison below; the SPIR-V words are
        // unpacked because the function returns both.
        ASSERT_TRUE(Platform::Gpu::Shader::unpackBlob(builtin->blob, builtin->size, embedded, spirv));
        std::ifstream in(dir + c.file);
        std::stringstream text;
        text << in.rdbuf();
        // Includes are found beside the file, as at build time.
        EXPECT_EQ(reflect(GpuTest::compile(text.str(), c.profile, "main", dir + c.file)), embedded);
    }
    // An unknown name yields null, which is what the null checks on built-in shaders rely on.
    EXPECT_EQ(Shaders::findBuiltinShader("noSuchShader"), nullptr);
}

// "float alpha; int2 offset" puts offset at byte 4, which std140 cannot express; "sample" is a GLSL keyword.
TEST(ShaderCompile, PackedConstantsReachTheShader)
{
    auto ps = GpuTest::shader(R"(
cbuffer constant0 : register(b0) { float alpha; int2 offset; float4 sample; row_major float4x4 m; float w[2]; };
float4 main(float4 pos : SV_Position) : SV_Target
{ return float4(alpha, float(offset.x), float(offset.y) + w[1], sample.w + m[1].z); }
)", "ps_5_0");
    // Mirrors the cbuffer byte for byte: alpha at 0, offset at 4, the float4 at 16, m at 32 and w
    // at 96, 128 bytes in all. The pad fills bytes 12 to 15, so the float4 starts on a new row.
    struct {
        float alpha;
        std::int32_t offset[2];
        float pad;
        float color[4];
        float m[16];
        float w[8];  // array elements 16 bytes apart
    } bytes = {0.25f, {3, -7}, 0.0f, {0, 0, 0, 0.5f}, {}, {}};
    // At 4 floats a row, row 1 column 2 is index 6. If the matrix were read column by column,
    // m[1].z would come from index 9, which is 0.
    bytes.m[6] = 2.0f;  // row 1, column 2
    // A decoy: reading w[0] in place of w[1] would give 93 in the third channel. The real w[1]
    // lies 16 bytes on, at index 4; a tightly packed read would find 0 at index 1.
    bytes.w[0] = 100.0f;
    bytes.w[4] = 10.0f;
    std::shared_ptr<Buffer> cb;
    ASSERT_EQ(GpuTest::gpu().device->createBuffer(sizeof bytes, &bytes, cb), 0);
    auto target = GpuTest::texture(kFormatRgba16Float, 2, 2, kBindRenderTarget | kBindShaderResource);
    // The pass doesn't touch constant buffers, so this binding survives into the draw and has to
    // be removed by hand afterwards.
    GpuTest::gpu().context->psSetConstantBuffer(0, cb);
    GpuTest::pass(target, ps, nullptr);
    GpuTest::gpu().context->psSetConstantBuffer(0, nullptr);
    const auto pixels = GpuTest::readBack(target);
    std::uint16_t h[4];
    // The first pixel is enough, since the shader ignores the position; four halves make 8 bytes.
    std::memcpy(h, pixels.data(), 8);
    EXPECT_FLOAT_EQ(GpuTest::halfToFloat(h[0]), 0.25f);
    EXPECT_FLOAT_EQ(GpuTest::halfToFloat(h[1]), 3.0f);
    // The third channel is offset.y + w[1] = -7 + 10 = 3, and the fourth is 0.5 from the float4's
    // w plus 2 from the matrix, 2.5.
    EXPECT_FLOAT_EQ(GpuTest::halfToFloat(h[2]), 3.0f);
    EXPECT_FLOAT_EQ(GpuTest::halfToFloat(h[3]), 2.5f);
}

// An array of textures takes one slot for each element from its register on, all read through the
// one sampler, at constant indices and at an index the constants give.
TEST(ShaderCompile, TextureArrayTakesASlotForEachElement)
{
    auto ps = GpuTest::shader(R"(
SamplerState sampler0 : register(s0);
Texture2D layers[3] : register(t1);
cbuffer constant0 : register(b0) { int pick; int3 pad; };
float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 uv = float2(0.5, 0.5);
    return float4(layers[0].SampleLevel(sampler0, uv, 0.0).r, layers[1].SampleLevel(sampler0, uv, 0.0).r,
                  layers[2].SampleLevel(sampler0, uv, 0.0).r, layers[pick].SampleLevel(sampler0, uv, 0.0).r);
}
)", "ps_5_0");
    // Three different values that a float holds exactly, so a swapped slot shows up in the result.
    const float values[3] = {0.25f, 0.5f, 0.75f};
    std::vector<std::shared_ptr<ShaderResourceView>> views;
    for (float v : values) {
        auto layer = GpuTest::texture(kFormatR32Float, 1, 1, kBindShaderResource, &v, sizeof v);
        views.emplace_back();
        ASSERT_EQ(GpuTest::gpu().device->createShaderResourceView(layer, views.back()), 0);
    }
    SamplerDesc desc;
    desc.filter = 0;  // point
    std::shared_ptr<SamplerState> sampler;
    ASSERT_EQ(GpuTest::gpu().device->createSamplerState(desc, sampler), 0);
    // pick is 2, so the dynamically indexed read must return the last layer's 0.75, the same as
    // the third channel. The three pad values fill the 16-byte row.
    const std::int32_t bytes[4] = {2, 0, 0, 0};
    std::shared_ptr<Buffer> cb;
    ASSERT_EQ(GpuTest::gpu().device->createBuffer(sizeof bytes, bytes, cb), 0);
    auto& context = *GpuTest::gpu().context;
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The array is declared at t1, so element i sits in slot 1 + i. Slot 0 stays free for the
        // pass, which binds its null source there.
        context.psSetShaderResource(1 + i, views[i]);
    }
    context.psSetSampler(0, sampler);
    context.psSetConstantBuffer(0, cb);
    auto target = GpuTest::texture(kFormatRgba32Float, 1, 1, kBindRenderTarget | kBindShaderResource);
    GpuTest::pass(target, ps, nullptr);
    context.psSetConstantBuffer(0, nullptr);
    context.psSetSampler(0, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) {
        context.psSetShaderResource(1 + i, nullptr);
    }
    const auto pixels = GpuTest::readBack(target);
    // One pixel of four floats is 16 bytes; the check also guards the memcpy below against a short
    // buffer.
    ASSERT_EQ(pixels.size(), 4 * sizeof(float));
    float got[4];
    std::memcpy(got, pixels.data(), sizeof got);
    EXPECT_FLOAT_EQ(got[0], 0.25f);
    EXPECT_FLOAT_EQ(got[1], 0.5f);
    EXPECT_FLOAT_EQ(got[2], 0.75f);
    EXPECT_FLOAT_EQ(got[3], 0.75f);
}

// fmod and % keep the dividend's sign, as HLSL defines them; GLSL's mod would take the divisor's.
TEST(ShaderCompile, FloatRemainderKeepsTheDividendsSign)
{
    // Pixel centres lie at 0.5, 1.5, 2.5 and 3.5, and the conversion to uint truncates them to 0
    // to 3. Each pixel of the 4 by 1 target therefore works out one pair.
    auto ps = GpuTest::shader(R"(
cbuffer constant0 : register(b0) { float4 a; float4 b; };
float4 main(float4 pos : SV_Position) : SV_Target
{
    uint i = uint(pos.x);
    return float4(fmod(a[i], b[i]), a[i] % b[i], 0.0, 1.0);
}
)", "ps_5_0");
    // The first two pairs tell the definitions apart: -7.5 and 2 must give -1.5, where GLSL's mod
    // gives 0.5, and 7.5 and -2 must give 1.5 instead of -0.5. For the other two, whose signs
    // agree, both definitions give the same result.
    const float a[4] = {-7.5f, 7.5f, -7.5f, 5.25f};
    const float b[4] = {2.0f, -2.0f, -2.0f, 2.0f};
    float bytes[8];
    // a fills the first 16-byte row and b the second, matching two float4 constants without
    // padding.
    std::memcpy(bytes, a, sizeof a);
    std::memcpy(bytes + 4, b, sizeof b);
    std::shared_ptr<Buffer> cb;
    ASSERT_EQ(GpuTest::gpu().device->createBuffer(sizeof bytes, bytes, cb), 0);
    auto target = GpuTest::texture(kFormatRg32Float, 4, 1, kBindRenderTarget | kBindShaderResource);
    GpuTest::gpu().context->psSetConstantBuffer(0, cb);
    GpuTest::pass(target, ps, nullptr);
    GpuTest::gpu().context->psSetConstantBuffer(0, nullptr);
    const auto pixels = GpuTest::readBack(target);
    ASSERT_EQ(pixels.size(), 4 * 2 * sizeof(float));
    float got[8];
    std::memcpy(got, pixels.data(), sizeof got);
    for (int i = 0; i < 4; ++i) {
        // std::fmod also truncates the quotient toward zero, so it supplies the expected value for
        // both channels: the fmod call in red and the % operator in green.
        EXPECT_FLOAT_EQ(got[2 * i], std::fmod(a[i], b[i])) << "fmod(" << a[i] << ", " << b[i] << ")";
        EXPECT_FLOAT_EQ(got[2 * i + 1], std::fmod(a[i], b[i])) << a[i] << " % " << b[i];
    }
}

}  // namespace

}  // namespace shader_compile_test
