/*
 * Checks the device and its context by results: textures are created or uploaded, written by HLSL
 * passes, clears, copies, dispatches or direct uploads, then read back to memory and compared with
 * values worked out by hand. The tests share the device and context that gpu() reaches, so state
 * bound by one draw can meet the next, and several tests unbind what they bound once the draw is
 * done. Quads go through GpuTest::pass or, where blending matters, drawWithBlend; other draws bind
 * their state step by step. Half-float results are decoded on the CPU, so signed and fractional
 * values survive the comparison. Refusals are tested beside successes, with a return of 0 meaning
 * success.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "GpuTestSupport.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/GlCore.h"
#include "platform/gpu/VideoMemory.h"

namespace {

using namespace Platform::Gpu;
using GpuTest::gpu;

// Lets one texture be drawn into and later serve as the source of another pass.
constexpr std::uint32_t kTarget = kBindRenderTarget | kBindShaderResource;

// The shader is made on the first call and kept for the rest of the run, so that call needs a
// working device. By the time a given test runs, earlier draws may already have used it; a test
// that cares about the state of an undrawn shader has to make its own.
std::shared_ptr<ShaderObject> copyShader()
{
    static const auto ps = GpuTest::shader(GpuTest::kCopyPixelShader, "ps_5_0");
    return ps;
}

// Reads a format 10 target back as floats.
std::vector<float> readFloats(const std::shared_ptr<Texture>& target)
{
    // Read-back rows come without padding, so two bytes per component give the count directly: a
    // 2x1 target is 16 bytes and yields 8 floats, in RGBA order per pixel.
    const auto bytes = GpuTest::readBack(target);
    std::vector<float> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint16_t h = 0;
        // The bytes are copied out because a byte buffer may not be read through a uint16_t
        // pointer under C++ aliasing rules.
        std::memcpy(&h, bytes.data() + i * 2, 2);
        out[i] = GpuTest::halfToFloat(h);
    }
    return out;
}

TEST(GpuDevice, ReportsItselfAndItsFormats)
{
    EXPECT_EQ(gpu().device->featureLevel(), 0xb100u);
    EXPECT_FALSE(gpu().device->gpuName().empty());
    // Support comes back as a set of flags beside the result code, so a successful query alone
    // does not prove that the format works as a 2D texture; the flag is tested separately.
    for (std::uint32_t format : {28u, 87u, 65u, 10u, 69u, 11u, 13u, 2u}) {
        std::uint32_t support = 0;
        EXPECT_EQ(gpu().device->checkFormatSupport(format, support), 0);
        EXPECT_TRUE(support & kSupportTexture2D) << format;
    }
    // Format 6 stands for a format the layer does not take. The query and the creation must agree
    // on that, with the same error code.
    std::uint32_t support = 0;
    EXPECT_EQ(gpu().device->checkFormatSupport(6, support), static_cast<HResult>(0x80070057));
    std::shared_ptr<Texture> t;
    TextureDesc desc{4, 4, 6, 1, kBindShaderResource};
    EXPECT_EQ(gpu().device->createTexture2D(desc, nullptr, t), static_cast<HResult>(0x80070057));
    // Format 69 passed the texture check above, so what is refused here is its use as a render
    // target.
    desc = {4, 4, 69, 1, kBindRenderTarget};
    EXPECT_EQ(gpu().device->createTexture2D(desc, nullptr, t), static_cast<HResult>(0x80070057));
    // Format 10 is accepted above and the other fields are ordinary, which leaves the width of
    // 20000 as the reason for the refusal.
    desc = {20000, 4, 10, 1, kBindShaderResource};
    EXPECT_EQ(gpu().device->createTexture2D(desc, nullptr, t), static_cast<HResult>(0x80070057));
}

TEST(GpuDevice, ViewKindMissingFromTheTextureIsRefused)
{
    // The texture carries the shader-resource flag alone. A view of another kind must fail when it
    // is created, not later at a draw, while the matching kind succeeds on the same texture.
    auto t = GpuTest::texture(kFormatRgba8Unorm, 2, 2, kBindShaderResource);
    std::shared_ptr<RenderTargetView> rtv;
    std::shared_ptr<UnorderedAccessView> uav;
    std::shared_ptr<ShaderResourceView> srv;
    EXPECT_EQ(gpu().device->createRenderTargetView(t, rtv), static_cast<HResult>(0x80070057));
    EXPECT_EQ(gpu().device->createUnorderedAccessView(t, uav), static_cast<HResult>(0x80070057));
    EXPECT_EQ(gpu().device->createShaderResourceView(t, srv), 0);
}

// Row 0 is the top row in uploads, passes and read-backs.
TEST(GpuDevice, ThreeByTwoFixtureRoundTripsByteIdentical)
{
    // The 24 bytes run 1, 12, 23 and so on up to 23 * 11 + 1 = 254, so none wraps and no two are
    // equal. A flipped row, a swapped channel or a shifted texel therefore changes the comparison.
    std::vector<std::uint8_t> pixels(3 * 2 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i * 11 + 1);
    }
    auto source = GpuTest::texture(kFormatRgba8Unorm, 3, 2, kBindShaderResource, pixels.data(), 12);
    // Upload and read-back are compared first without a draw. If this holds and the check after
    // the pass fails, the fault lies in drawing or sampling.
    EXPECT_EQ(GpuTest::readBack(source), pixels);
    auto target = GpuTest::texture(kFormatRgba8Unorm, 3, 2, kTarget);
    GpuTest::pass(target, copyShader(), source);
    EXPECT_EQ(GpuTest::readBack(target), pixels);
}

TEST(GpuDevice, ShaderHoldsNoLinkedProgramUntilItsFirstDraw)
{
    // Made, it was linked once to be checked and let go: the driver's copy waits for a draw.
    const auto ps = GpuTest::shader(GpuTest::kCopyPixelShader, "ps_5_0");
    // An assert, because the next line dereferences the pointer.
    ASSERT_NE(ps, nullptr);
    // This needs a shader that has not been drawn with, which is why the shared one from
    // copyShader() is not used here.
    EXPECT_TRUE(GlAccess::programs(*ps).empty());
    const std::vector<std::uint8_t> pixels = {10, 20, 30, 40, 50, 60, 70, 80};
    auto source = GpuTest::texture(kFormatRgba8Unorm, 2, 1, kBindShaderResource, pixels.data(), 8);
    auto target = GpuTest::texture(kFormatRgba8Unorm, 2, 1, kTarget);
    GpuTest::pass(target, ps, source);
    EXPECT_EQ(GpuTest::readBack(target), pixels);
    // One draw leaves exactly one linked program on the shader object, and the pixels above show
    // that the late link gave a working one.
    EXPECT_EQ(GlAccess::programs(*ps).size(), 1u);
}

TEST(GpuDevice, PixelPositionIsTexelCentreFromTheTop)
{
    // The shader returns its own position, and a two-float target keeps it without rounding or
    // clamping. It reads no texture, so the pass gets no source.
    auto ps = GpuTest::shader("float4 main(float4 p : SV_Position) : SV_Target { return float4(p.xy, 0, 0); }",
                              "ps_5_0");
    auto target = GpuTest::texture(kFormatRg32Float, 5, 3, kTarget);
    GpuTest::pass(target, ps, nullptr);
    const auto bytes = GpuTest::readBack(target);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            float v[2];
            // A texel is two floats, 8 bytes. Pixel (4, 2) sits at (2 * 5 + 4) * 8 = 112 and must
            // hold 4.5 and 2.5; with y counted from the bottom, row 0 would hold 2.5 instead of
            // 0.5.
            std::memcpy(v, bytes.data() + (y * 5 + x) * 8, 8);
            EXPECT_FLOAT_EQ(v[0], x + 0.5f);
            EXPECT_FLOAT_EQ(v[1], y + 0.5f);
        }
    }
}

// Vertices (-1, 1), (1, 1), (-1, 0) run clockwise on screen; the other order does not.
const char* kTriangleVertexShader = R"(
cbuffer c : register(b0) { int reversed; };
float4 main(uint id : SV_VertexID) : SV_Position
{
    float2 v[3] = { float2(-1, 1), float2(1, 1), float2(-1, 0) };
    uint i = reversed != 0 ? (3 - id) % 3 : id;
    return float4(v[i], 0.5, 1);
}
)";

// The triangle's lowest vertex is at clip y = 0, the middle of the viewport, so on an 8x8 target
// it can touch rows 0 to 3 alone. With reversed set, ids 0, 1, 2 pick vertices 0, 2, 1: the same
// area with the opposite winding, so a change in visibility can come only from culling.
TEST(GpuDevice, TriangleAboveTheMiddleCoversTopRowsAndCullsByWinding)
{
    auto vs = GpuTest::shader(kTriangleVertexShader, "vs_5_0");
    auto ps = GpuTest::shader("float4 main(float4 p : SV_Position) : SV_Target { return 1; }", "ps_5_0");
    // Cull mode 1 shows both windings, 3 keeps the clockwise triangle and 2 keeps the reversed
    // one. Together the six cases catch a front face that was swapped, as can happen when an image
    // is flipped vertically.
    const struct {
        bool reversed;
        std::uint32_t cull;
        bool visible;
    } cases[] = {
        {false, 1, true}, {false, 3, true}, {false, 2, false}, {true, 1, true}, {true, 3, false}, {true, 2, true},
    };
    auto& context = *gpu().context;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reversed " << c.reversed << " cull " << c.cull);
        auto target = GpuTest::texture(kFormatRgba8Unorm, 8, 8, kTarget);
        std::shared_ptr<RenderTargetView> rtv;
        ASSERT_EQ(gpu().device->createRenderTargetView(target, rtv), 0);
        const float zero[4] = {0, 0, 0, 0};
        context.clearRenderTargetView(rtv, zero);
        std::shared_ptr<RasterizerState> raster;
        RasterizerDesc rd;
        rd.cullMode = c.cull;
        ASSERT_EQ(gpu().device->createRasterizerState(rd, raster), 0);
        // The shader reads the first int alone; the other three fill the buffer to the 16 bytes of
        // one constant register.
        std::int32_t constants[4] = {c.reversed ? 1 : 0, 0, 0, 0};
        std::shared_ptr<Buffer> cb;
        ASSERT_EQ(gpu().device->createBuffer(16, constants, cb), 0);
        context.setRenderTarget(rtv);
        context.setViewport({0, 0, 8, 8, 0, 1});
        context.vsSetShader(vs);
        context.vsSetConstantBuffer(0, cb);
        context.psSetShader(ps);
        context.setRasterizerState(raster);
        context.setBlendState(nullptr, nullptr, 0xffffffff);
        context.setPrimitiveTopology(kTopologyTriangleList);
        // No vertex buffer is bound: the vertex shader builds its positions from the vertex ids 0
        // to 2.
        ASSERT_EQ(context.draw(3, 0), 0);
        // Takes the buffer out of the shared context, so that slot 0 does not carry this case's
        // constants into later draws.
        context.vsSetConstantBuffer(0, nullptr);
        const auto pixels = GpuTest::readBack(target);
        // Counts pixels whose red byte is 255. The clear leaves 0 and the pixel shader writes 1,
        // so nothing else gives that value.
        int top = 0, bottom = 0;
        for (std::uint32_t y = 0; y < 8; ++y) {
            for (std::uint32_t x = 0; x < 8; ++x) {
                (y < 4 ? top : bottom) += pixels[(y * 8 + x) * 4] == 255;
            }
        }
        EXPECT_EQ(bottom, 0);
        EXPECT_EQ(top > 0, c.visible);
        // The centre of pixel 0 is at clip (-0.875, 0.875). The slanted edge runs at y = (x + 1) /
        // 2, which is 0.0625 there, so the pixel lies well inside the triangle whenever it is
        // drawn.
        EXPECT_EQ(pixels[0] == 255, c.visible);
    }
}

// Each format uploaded, read by a pass into a float target and compared with what it must read as.
TEST(GpuDevice, FormatsReadAsTheProgramExpects)
{
    // The same eight bytes serve formats 28, 87 and 88, so the differences in the expected floats
    // come from channel order and the treatment of alpha alone.
    const std::uint8_t rgba[] = {10, 20, 30, 40, 200, 150, 100, 250};
    // Both ends of the signed range are here: 0x8000 is -32768, which divided by 32767 falls just
    // below -1 and must clamp to -1. 0xc000 is -16384 and reads as about -0.5.
    const std::uint16_t snorm[] = {0x8000, 0x7fff, 0, 0xc000, 0x7fff, 0x8000, 0x4000, 0};
    // Four bytes hold two pixels as Y0 U Y1 V. The shader must see (U, Y, V, 1), so 16, 128, 235,
    // 64 gives 128, 16, 64 for the first pixel and 128, 235, 64 for the second. At width 5 the
    // last pair supplies one pixel: 60, 50, 80 are used, and 70 belongs to a pixel outside the
    // texture. The rows still take 12 bytes.
    const std::uint8_t yuy2[] = {16, 128, 235, 64, 81, 90, 145, 240, 50, 60, 70, 80};
    // Three texels in a row of four bytes: the last byte is padding. 51 / 255 is the 0.2 expected
    // from the second texel.
    const std::uint8_t alpha[] = {0, 51, 255, 0};
    const struct {
        const char* name;
        std::uint32_t format;
        std::uint32_t width;
        const void* data;
        std::uint32_t pitch;
        std::vector<float> expected;  // RGBA per pixel of row 0
    } cases[] = {
        {"28", 28, 2, rgba, 8, {10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f, 200 / 255.f, 150 / 255.f, 100 / 255.f, 250 / 255.f}},
        {"87 reads r,g,b,a from b,g,r,a bytes", 87, 2, rgba, 8, {30 / 255.f, 20 / 255.f, 10 / 255.f, 40 / 255.f, 100 / 255.f, 150 / 255.f, 200 / 255.f, 250 / 255.f}},
        {"88 alpha is one", 88, 2, rgba, 8, {30 / 255.f, 20 / 255.f, 10 / 255.f, 1, 100 / 255.f, 150 / 255.f, 200 / 255.f, 1}},
        {"65 gives (0,0,0,a)", 65, 3, alpha, 4, {0, 0, 0, 0, 0, 0, 0, 0.2f, 0, 0, 0, 1}},
        {"13 snorm limits", 13, 2, snorm, 16, {-1, 1, 0, -0.5f, 1, -1, 0.5f, 0}},
        {"69 even width", 69, 4, yuy2, 8, {128 / 255.f, 16 / 255.f, 64 / 255.f, 1, 128 / 255.f, 235 / 255.f, 64 / 255.f, 1, 90 / 255.f, 81 / 255.f, 240 / 255.f, 1, 90 / 255.f, 145 / 255.f, 240 / 255.f, 1}},
        {"69 odd width", 69, 5, yuy2, 12, {128 / 255.f, 16 / 255.f, 64 / 255.f, 1, 128 / 255.f, 235 / 255.f, 64 / 255.f, 1, 90 / 255.f, 81 / 255.f, 240 / 255.f, 1, 90 / 255.f, 145 / 255.f, 240 / 255.f, 1, 60 / 255.f, 50 / 255.f, 80 / 255.f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = GpuTest::texture(c.format, c.width, 1, kBindShaderResource, c.data, c.pitch);
        // A half-float target keeps the negative values of the signed case, and its rounding error
        // stays well below the 2e-3 tolerance used below.
        auto target = GpuTest::texture(kFormatRgba16Float, c.width, 1, kTarget);
        GpuTest::pass(target, copyShader(), source);
        const auto got = readFloats(target);
        // Asserted before the loop, since got and expected are indexed together.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.expected[i], 2e-3) << "component " << i;
        }
    }
    // 87 reads back in its own byte order.
    auto bgra = GpuTest::texture(87, 2, 1, kBindShaderResource, rgba, 8);
    EXPECT_EQ(GpuTest::readBack(bgra), std::vector<std::uint8_t>(rgba, rgba + 8));
    // The raw bits must come back, not just equal floats: 0x8000 and 0x8001 both read as -1, so a
    // read-back that went through floats could return the wrong one.
    auto s = GpuTest::texture(13, 2, 1, kBindShaderResource | kBindRenderTarget, snorm, 16);
    const auto back = GpuTest::readBack(s);
    EXPECT_EQ(std::memcmp(back.data(), snorm, 16), 0);
}

// Storage above a quarter of the pool is kept for the next texture of its size too, as smaller
// storage is; it comes cleared, unless the texture's maker writes every texel before reading one.
TEST(GpuDevice, LargeStorageComesAgainClearedUnlessOverwritten)
{
    // 70.56 MB of four floats a texel.
    constexpr std::uint32_t side = 2100;
    // Copies the two leftmost texels of the top row into a 2x1 texture and reads that, which
    // avoids bringing the whole large texture back to memory. Two texels of four floats make the
    // eight values returned.
    const auto corner = [](const std::shared_ptr<Texture>& large) {
        auto small = GpuTest::texture(kFormatRgba32Float, 2, 1, kBindShaderResource);
        const Box box{0, 0, 0, 2, 1, 1};
        EXPECT_EQ(gpu().context->copySubresourceRegion(small, 0, 0, large, &box), 0);
        std::vector<float> texels(8);
        const auto bytes = GpuTest::readBack(small);
        // The shorter of the two sizes bounds the copy, so a short read-back leaves zeros in
        // texels instead of reading past its end.
        std::memcpy(texels.data(), bytes.data(), std::min(bytes.size(), texels.size() * sizeof(float)));
        return texels;
    };
    // These values are exact in binary floating point, so the comparisons below can ask for
    // equality.
    const float grey[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    {
        // The inner scope matters: texture and view must both be released at its end, or the
        // storage would still be in use when the next texture of this size is made.
        auto first = GpuTest::texture(kFormatRgba32Float, side, side, kTarget);
        std::shared_ptr<RenderTargetView> rtv;
        ASSERT_EQ(gpu().device->createRenderTargetView(first, rtv), 0);
        gpu().context->clearRenderTargetView(rtv, grey);
    }
    {
        // The flag promises that the maker writes before reading. The test breaks that promise on
        // purpose, as reading first is the way to see that the grey storage was handed out again
        // uncleared.
        auto again = GpuTest::texture(kFormatRgba32Float, side, side, kTarget | kBindOverwritten);
        EXPECT_EQ(corner(again), (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f, 0.5f, 0.25f, 0.125f, 1.0f}))
            << "the storage comes again as it was";
    }
    // The same size without the flag. The storage last held grey, so zeros here show that a clear
    // took place.
    auto cleared = GpuTest::texture(kFormatRgba32Float, side, side, kTarget);
    EXPECT_EQ(corner(cleared), std::vector<float>(8, 0.0f));
}

TEST(GpuDevice, EmptyTextureSlotReadsZero)
{
    auto target = GpuTest::texture(kFormatRgba8Unorm, 2, 2, kTarget);
    std::shared_ptr<RenderTargetView> rtv;
    ASSERT_EQ(gpu().device->createRenderTargetView(target, rtv), 0);
    const float white[4] = {1, 1, 1, 1};
    // The target starts white so that zeros can come only from the draw. An untouched target would
    // read 255, and an empty slot that gave opaque black would leave 255 in the alpha bytes.
    gpu().context->clearRenderTargetView(rtv, white);
    GpuTest::pass(target, copyShader(), nullptr);
    EXPECT_EQ(GpuTest::readBack(target), std::vector<std::uint8_t>(16, 0));
}

TEST(GpuDevice, ClearsCopiesAndRegions)
{
    auto a = GpuTest::texture(kFormatRgba8Unorm, 4, 3, kTarget | kBindUnorderedAccess);
    std::shared_ptr<RenderTargetView> rtv;
    ASSERT_EQ(gpu().device->createRenderTargetView(a, rtv), 0);
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    gpu().context->clearRenderTargetView(rtv, red);
    // The rectangle is left, top, right, bottom with the far edges left out: {1, 1, 3, 2} covers
    // pixels (1, 1) and (2, 1), and the rest must stay red.
    gpu().context->clearView(rtv, blue, {1, 1, 3, 2});
    auto pixels = GpuTest::readBack(a);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x < 3 && y == 1;
            EXPECT_EQ(pixels[(y * 4 + x) * 4 + 0], inside ? 0 : 255) << x << "," << y;
            EXPECT_EQ(pixels[(y * 4 + x) * 4 + 2], inside ? 255 : 0) << x << "," << y;
        }
    }
    auto b = GpuTest::texture(kFormatRgba8Unorm, 2, 2, kTarget);
    // Box fields run left, top, front, right, bottom, back, far edges again excluded. This one
    // takes the 2x2 pixels from (1, 1) to (2, 2): a blue row above a red row.
    Box box{1, 1, 0, 3, 3, 1};
    ASSERT_EQ(gpu().context->copySubresourceRegion(b, 0, 0, a, &box), 0);
    const auto region = GpuTest::readBack(b);
    EXPECT_EQ(region[2], 255);  // (1,1) of a was blue
    // Four bytes per pixel: offset 4 is the second pixel of the top row and offset 8 the first of
    // the bottom row; adding 2 picks blue and adding 0 picks red.
    EXPECT_EQ(region[4 + 2], 255);
    EXPECT_EQ(region[8 + 0], 255);  // (1,2) of a was red
    std::shared_ptr<UnorderedAccessView> uav;
    ASSERT_EQ(gpu().device->createUnorderedAccessView(a, uav), 0);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    gpu().context->clearUnorderedAccessViewFloat(uav, half);
    pixels = GpuTest::readBack(a);
    // 0.5 * 255 is 127.5, so 127 and 128 are both acceptable roundings.
    EXPECT_NEAR(pixels[0], 128, 1);
    auto c = GpuTest::texture(kFormatRgba8Unorm, 4, 3, kTarget);
    // The destination has no unordered-access flag while the source has it. The copy needs equal
    // size and format, not equal bind flags.
    ASSERT_EQ(gpu().context->copyResource(c, a), 0);
    EXPECT_EQ(GpuTest::readBack(c), pixels);
}

// Samples of a pixel half covered average into it on resolve.
TEST(GpuDevice, MultisampleResolveAverages)
{
    auto vs = GpuTest::shader(kTriangleVertexShader, "vs_5_0");
    auto ps = GpuTest::shader("float4 main(float4 p : SV_Position) : SV_Target { return 1; }", "ps_5_0");
    // The last argument asks for four samples per pixel. Such a texture is a render target only
    // here; its contents reach the CPU through the resolve below.
    auto ms = GpuTest::texture(kFormatRgba16Float, 8, 8, kBindRenderTarget, nullptr, 0, 4);
    std::shared_ptr<RenderTargetView> rtv;
    ASSERT_EQ(gpu().device->createRenderTargetView(ms, rtv), 0);
    const float zero[4] = {0, 0, 0, 0};
    auto& context = *gpu().context;
    context.clearRenderTargetView(rtv, zero);
    // Zero keeps the vertex order that the culling test sees drawn under cull modes 1 and 3.
    std::int32_t constants[4] = {0, 0, 0, 0};
    std::shared_ptr<Buffer> cb;
    ASSERT_EQ(gpu().device->createBuffer(16, constants, cb), 0);
    context.setRenderTarget(rtv);
    context.setViewport({0, 0, 8, 8, 0, 1});
    context.vsSetShader(vs);
    context.vsSetConstantBuffer(0, cb);
    context.psSetShader(ps);
    context.setRasterizerState(nullptr);
    context.setPrimitiveTopology(kTopologyTriangleList);
    ASSERT_EQ(context.draw(3, 0), 0);
    // The multisampled texture stops being the bound target before the resolve reads it.
    context.setRenderTarget(nullptr);
    context.vsSetConstantBuffer(0, nullptr);
    auto resolved = GpuTest::texture(kFormatRgba16Float, 8, 8, kTarget);
    ASSERT_EQ(context.resolveSubresource(resolved, ms, kFormatRgba16Float), 0);
    const auto values = readFloats(resolved);
    int partial = 0;
    for (std::size_t i = 0; i < values.size(); i += 4) {
        const float v = values[i];
        // A sample is either 0 or 1, so the average of four is a whole number of quarters. Two
        // covered samples give 0.5, which times four is 2; a value between quarters would mean
        // another kind of filtering.
        const float quarters = v * 4.0f;
        EXPECT_NEAR(quarters, std::round(quarters), 1e-3) << i / 4;
        partial += v > 0.0f && v < 1.0f;
    }
    // Without a partly covered pixel the check on quarters would also pass for plain single-sample
    // drawing. The slanted edge crosses the top half, so some pixels must be split.
    EXPECT_GT(partial, 0);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    // The last pixel, in the bottom right corner, lies outside the triangle and keeps its cleared
    // value.
    EXPECT_FLOAT_EQ(values[(7 * 8 + 7) * 4], 0.0f);
}

// One context shared by threads: each scope makes it current and releases it.
TEST(GpuDevice, TwoThreadsShareTheContext)
{
    // Creates the shared shader before the threads start, and the pass on the next line makes its
    // first draw, which is when a program is linked for it. The threads then begin with a shader
    // that is ready.
    copyShader();
    GpuTest::pass(GpuTest::texture(kFormatRgba8Unorm, 1, 1, kTarget), copyShader(), nullptr);
    std::atomic<int> wrong{0};
    std::atomic<int> stillCurrent{0};
    // The counter is static and may already be above zero from earlier work, so the test compares
    // it before and after.
    const std::uint32_t switchesBefore = ContextScope::failedSwitches();
    auto work = [&](int seed) {
        for (int i = 0; i < 200; ++i) {
            std::vector<std::uint8_t> pixels(4 * 4 * 4);
            for (std::size_t p = 0; p < pixels.size(); ++p) {
                // The pattern depends on thread and round: in round 0 one thread's bytes start at
                // 31 and the other's at 62. A thread that got the other's texture in the same
                // round would see a mismatch.
                pixels[p] = static_cast<std::uint8_t>(seed * 31 + i * 7 + p);
            }
            std::vector<std::uint8_t> back;
            {
                // The scope holds for the whole round trip, so the two threads take turns with
                // complete rounds. Both textures are declared after it and are destroyed first,
                // while the context is still current.
                ContextScope scope(*gpu().device);
                auto source = GpuTest::texture(kFormatRgba8Unorm, 4, 4, kBindShaderResource, pixels.data(), 16);
                auto target = GpuTest::texture(kFormatRgba8Unorm, 4, 4, kTarget);
                GpuTest::pass(target, copyShader(), source);
                back = GpuTest::readBack(target);
            }
            wrong += back != pixels;
            // Asked after the scope has closed, where the answer must be false. Each true adds one
            // to the atomic counter.
            stillCurrent += ContextScope::contextCurrentOnThisThread();
        }
    };
    std::thread a(work, 1);
    std::thread b(work, 2);
    // Both joins have to come before the counters are read, and before the locals that the lambda
    // captures by reference go away.
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(stillCurrent.load(), 0);
    EXPECT_EQ(ContextScope::failedSwitches(), switchesBefore);
}

}  // namespace

namespace {

using namespace Platform::Gpu;
using GpuTest::gpu;

constexpr std::uint32_t kDrawable = kBindRenderTarget | kBindShaderResource | kBindUnorderedAccess;

// Storage handed out again starts cleared, as new storage does.
TEST(GpuDeviceStorage, RecycledTextureStartsCleared)
{
    // Round 0 may get new storage. Texture and view die at the end of a round, so the later rounds
    // are the ones that can be given the storage just painted.
    for (int round = 0; round < 3; ++round) {
        auto t = GpuTest::texture(kFormatRgba8Unorm, 5, 4, kDrawable);
        EXPECT_EQ(GpuTest::readBack(t), std::vector<std::uint8_t>(5 * 4 * 4, 0)) << round;
        std::shared_ptr<RenderTargetView> rtv;
        ASSERT_EQ(gpu().device->createRenderTargetView(t, rtv), 0);
        const float white[4] = {1, 1, 1, 1};
        // Leaves white behind, so a missing clear would show as 255 in the next round's read-back.
        gpu().context->clearRenderTargetView(rtv, white);
    }
}

// u# is image unit #; its format qualifier follows the bound texture, so one shader serves several formats.
TEST(GpuDeviceStorage, ReadWriteTexturesInPixelAndComputeShaders)
{
    // Two groups of 2x2 threads cover the 4x2 texture once. The shader reads the texel before
    // writing it, so the bound format has to be right for loads as well as stores.
    auto cs = GpuTest::shader(R"(
RWTexture2D<float4> dst : register(u0);
cbuffer c : register(b0) { float4 value; };
[numthreads(2, 2, 1)]
void main(uint3 id : SV_DispatchThreadID) { dst[id.xy] = dst[id.xy] + value * float(id.x + 1); }
)", "cs_5_0");
    const float base[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    for (std::uint32_t format : {kFormatRgba16Float, kFormatR32Float, kFormatRgba8Unorm}) {
        SCOPED_TRACE(format);
        auto t = GpuTest::texture(format, 4, 2, kDrawable);
        std::shared_ptr<UnorderedAccessView> uav;
        ASSERT_EQ(gpu().device->createUnorderedAccessView(t, uav), 0);
        // Starting at 0.5, column x ends at 0.5 + 0.125 * (x + 1): 0.625, 0.75, 0.875 and 1.0. The
        // highest is just 1, so the normalized format does not clamp.
        gpu().context->clearUnorderedAccessViewFloat(uav, base);
        const float value[4] = {0.125f, 0.125f, 0.125f, 0.125f};
        std::shared_ptr<Buffer> cb;
        ASSERT_EQ(gpu().device->createBuffer(16, value, cb), 0);
        gpu().context->csSetShader(cs);
        gpu().context->csSetConstantBuffer(0, cb);
        gpu().context->csSetUnorderedAccessView(0, uav);
        ASSERT_EQ(gpu().context->dispatch(2, 1, 1), 0);
        // The texture leaves its read-write slot before the pass below reads it as a shader
        // resource.
        gpu().context->csSetUnorderedAccessView(0, nullptr);
        auto target = GpuTest::texture(kFormatRgba16Float, 4, 2, kBindRenderTarget | kBindShaderResource);
        GpuTest::pass(target, GpuTest::shader(GpuTest::kCopyPixelShader, "ps_5_0"), t);
        const auto bytes = GpuTest::readBack(target);
        // Compares the red component of the top row, the one component that kFormatR32Float shares
        // with the other two formats. The tolerance leaves room for 8-bit rounding, where one step
        // is about 0.0039.
        for (std::uint32_t x = 0; x < 4; ++x) {
            std::uint16_t h = 0;
            std::memcpy(&h, bytes.data() + x * 8, 2);
            EXPECT_NEAR(GpuTest::halfToFloat(h), 0.5f + 0.125f * float(x + 1), 4e-3) << x;
        }
    }
}

TEST(GpuDeviceStorage, PixelShaderWritesReadWriteTextureBesideItsTarget)
{
    auto ps = GpuTest::shader(R"(
RWTexture2D<float> depth : register(u1);
float4 main(float4 p : SV_Position) : SV_Target { depth[uint2(p.xy)] = p.x + 10.0 * p.y; return 1; }
)", "ps_5_0");
    auto target = GpuTest::texture(kFormatRgba16Float, 3, 2, kDrawable);
    auto depth = GpuTest::texture(kFormatR32Float, 3, 2, kDrawable);
    std::shared_ptr<RenderTargetView> rtv;
    std::shared_ptr<UnorderedAccessView> uav;
    ASSERT_EQ(gpu().device->createRenderTargetView(target, rtv), 0);
    ASSERT_EQ(gpu().device->createUnorderedAccessView(depth, uav), 0);
    auto& context = *gpu().context;
    static const auto vs = GpuTest::shader(GpuTest::kQuadVertexShader, "vs_5_0");
    std::shared_ptr<RasterizerState> noCull;
    RasterizerDesc rd;
    // Mode 1 draws either winding, as the culling test shows, so the order of the quad's vertices
    // does not matter.
    rd.cullMode = 1;
    gpu().device->createRasterizerState(rd, noCull);
    // The target takes slot 0 and the read-write view slot 1, matching u1 in the shader.
    context.setRenderTargetsAndUnorderedAccessViews(rtv, 1, 1, &uav);
    context.setViewport({0, 0, 3, 2, 0, 1});
    context.vsSetShader(vs);
    context.psSetShader(ps);
    context.setRasterizerState(noCull);
    context.setPrimitiveTopology(kTopologyTriangleStrip);
    ASSERT_EQ(context.draw(4, 0), 0);
    context.setRenderTarget(nullptr);
    const auto bytes = GpuTest::readBack(depth);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            float v = 0;
            std::memcpy(&v, bytes.data() + (y * 3 + x) * 4, 4);
            // The factor of 10 keeps the coordinates apart: pixel (2, 1) stores 2.5 + 10 * 1.5 =
            // 17.5, which no other pixel of this 3x2 texture gives. Swapped axes or a flipped row
            // would show.
            EXPECT_FLOAT_EQ(v, (x + 0.5f) + 10.0f * (y + 0.5f));
        }
    }
}

// Draws a quad over the whole target with the given blend state and then unbinds what could affect
// a later draw. Source and sampler may be null, which leaves their slots empty. An ASSERT in here
// returns from this helper alone: the test is marked as failed, but its caller carries on to the
// read-back.
void drawWithBlend(const std::shared_ptr<Texture>& target, const std::shared_ptr<ShaderObject>& ps,
                   const BlendDesc& blend, const float* factor, const std::shared_ptr<Texture>& source = nullptr,
                   const std::shared_ptr<SamplerState>& sampler = nullptr)
{
    static const auto vs = GpuTest::shader(GpuTest::kQuadVertexShader, "vs_5_0");
    std::shared_ptr<BlendState> state;
    ASSERT_EQ(gpu().device->createBlendState(blend, state), 0);
    std::shared_ptr<RasterizerState> noCull;
    RasterizerDesc rd;
    rd.cullMode = 1;
    gpu().device->createRasterizerState(rd, noCull);
    std::shared_ptr<RenderTargetView> rtv;
    ASSERT_EQ(gpu().device->createRenderTargetView(target, rtv), 0);
    std::shared_ptr<ShaderResourceView> srv;
    // With no source the view stays null, and binding it below empties slot 0 instead of leaving
    // an earlier texture there.
    if (source) {
        gpu().device->createShaderResourceView(source, srv);
    }
    auto& context = *gpu().context;
    context.setRenderTarget(rtv);
    // The viewport follows the target's own size, so the helper serves targets of different
    // dimensions.
    context.setViewport({0, 0, float(target->desc().width), float(target->desc().height), 0, 1});
    context.vsSetShader(vs);
    context.psSetShader(ps);
    context.psSetShaderResource(0, srv);
    context.psSetSampler(0, sampler);
    context.setBlendState(state, factor, 0xFFFFFFFF);
    context.setRasterizerState(noCull);
    context.setPrimitiveTopology(kTopologyTriangleStrip);
    ASSERT_EQ(context.draw(4, 0), 0);
    context.setBlendState(nullptr, nullptr, 0xFFFFFFFF);
    context.psSetShaderResource(0, nullptr);
    context.psSetSampler(0, nullptr);
    context.setRenderTarget(nullptr);
}

// An alpha-only target blends its alpha as a mask would: result = a_src + a_dst (1 - a_src).
TEST(GpuDeviceBlend, AlphaOnlyTargetBlendsAlpha)
{
    auto mask = GpuTest::texture(kFormatA8Unorm, 2, 1, kDrawable);
    std::shared_ptr<RenderTargetView> rtv;
    ASSERT_EQ(gpu().device->createRenderTargetView(mask, rtv), 0);
    const float half[4] = {0, 0, 0, 0.5f};
    gpu().context->clearRenderTargetView(rtv, half);
    // Colour is 1 and alpha 0.5 on purpose: a mask that took its value from colour would end at
    // 255, not at 191.
    auto ps = GpuTest::shader("float4 main(float4 p : SV_Position) : SV_Target { return float4(1, 1, 1, 0.5); }",
                              "ps_5_0");
    // Source alpha 0.5 over stored alpha 0.5 gives 0.5 + 0.5 * (1 - 0.5) = 0.75, and 0.75 * 255 is
    // about 191.
    BlendDesc blend;
    blend.enable = true;
    blend.srcBlend = 2;  // one
    blend.destBlend = 6;  // inverse source alpha
    blend.srcBlendAlpha = 2;
    blend.destBlendAlpha = 6;
    drawWithBlend(mask, ps, blend, nullptr);
    const auto alpha = GpuTest::readBack(mask);  // one byte per pixel
    ASSERT_EQ(alpha.size(), 2u);
    EXPECT_NEAR(alpha[0], 191, 1);
    auto view = GpuTest::texture(kFormatRgba16Float, 2, 1, kBindRenderTarget | kBindShaderResource);
    // The byte read-back shows what is stored; this pass shows what a shader sees, which must be
    // zero colour with the mask in alpha.
    GpuTest::pass(view, GpuTest::shader(GpuTest::kCopyPixelShader, "ps_5_0"), mask);
    const auto bytes = GpuTest::readBack(view);
    std::uint16_t h[4];
    std::memcpy(h, bytes.data(), 8);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[1], 0);
    EXPECT_EQ(h[2], 0);
    EXPECT_NEAR(GpuTest::halfToFloat(h[3]), 0.75f, 3e-3);
}

// SV_Target1 is the second source of dual-source blending.
TEST(GpuDeviceBlend, SecondTargetFeedsDualSourceBlending)
{
    auto ps = GpuTest::shader(R"(
struct Output { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };
Output main(float4 p : SV_Position) { Output o; o.c0 = 1; o.c1 = float4(0.25, 0.5, 0.75, 1); return o; }
)", "ps_5_0");
    auto target = GpuTest::texture(kFormatRgba16Float, 1, 1, kBindRenderTarget | kBindShaderResource);
    // The first output is multiplied by the second. With c0 at 1 the product is c1 itself, so the
    // target must hold 0.25, 0.5 and 0.75, which half floats represent exactly. If c1 were lost or
    // went to another target, these values could not appear.
    BlendDesc blend;
    blend.enable = true;
    blend.srcBlend = 16;  // second source colour
    blend.destBlend = 1;
    drawWithBlend(target, ps, blend, nullptr);
    const auto bytes = GpuTest::readBack(target);
    std::uint16_t h[4];
    std::memcpy(h, bytes.data(), 8);
    EXPECT_FLOAT_EQ(GpuTest::halfToFloat(h[0]), 0.25f);
    EXPECT_FLOAT_EQ(GpuTest::halfToFloat(h[1]), 0.5f);
    EXPECT_FLOAT_EQ(GpuTest::halfToFloat(h[2]), 0.75f);
}

TEST(GpuDeviceBlend, BlendFactorAndSamplerFiltering)
{
    auto ps = GpuTest::shader(R"(
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
float4 main(float4 p : SV_Position) : SV_Target { return texture0.Sample(sampler0, float2(0.5, 0.5)); }
)", "ps_5_0");
    // One black and one white texel. The shader samples at u = 0.5, exactly on their shared edge,
    // where the filter decides the result.
    const std::uint8_t pixels[] = {0, 0, 0, 255, 255, 255, 255, 255};
    auto source = GpuTest::texture(kFormatRgba8Unorm, 2, 1, kBindShaderResource, pixels, 8);
    // Filter 0x15 mixes the two texels evenly and gives 0.5. Filter 0 picks a single texel: 0.5 *
    // 2 = 1 selects the second, white one.
    const struct {
        std::uint32_t filter;
        float expected;
    } cases[] = {{0x15, 0.5f}, {0, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        SamplerDesc sd;
        sd.filter = c.filter;
        std::shared_ptr<SamplerState> sampler;
        ASSERT_EQ(gpu().device->createSamplerState(sd, sampler), 0);
        auto target = GpuTest::texture(kFormatRgba16Float, 1, 1, kBindRenderTarget | kBindShaderResource);
        BlendDesc blend;
        blend.enable = true;
        blend.srcBlend = 14;  // blend factor
        blend.destBlend = 1;
        // Red is halved and green is not, so the factor must be applied per channel: the first
        // case gives 0.25 and 0.5, the second 0.5 and 1.
        const float factor[4] = {0.5f, 1.0f, 1.0f, 1.0f};
        drawWithBlend(target, ps, blend, factor, source, sampler);
        const auto bytes = GpuTest::readBack(target);
        std::uint16_t h[4];
        std::memcpy(h, bytes.data(), 8);
        EXPECT_NEAR(GpuTest::halfToFloat(h[0]), c.expected * 0.5f, 3e-3);
        EXPECT_NEAR(GpuTest::halfToFloat(h[1]), c.expected, 3e-3);
    }
}

// A texture both loaded and sampled keeps its sampler for the samples, whichever read comes first.
TEST(GpuDeviceBlend, LoadsBesideSamplesKeepTheSampler)
{
    // The two shaders do the same work in opposite order. The load takes the white texel's green,
    // exactly 1, while the filtered sample between black and white gives 0.5. If the load cost the
    // texture its sampler, the sample would no longer be sure to come out halfway.
    const char* shaders[] = {R"(
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
float4 main(float4 p : SV_Position) : SV_Target
{ float loaded = texture0.Load(int3(1, 0, 0)).g; return float4(texture0.Sample(sampler0, float2(0.5, 0.5)).r, loaded, 0, 1); }
)", R"(
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
float4 main(float4 p : SV_Position) : SV_Target
{ float sampled = texture0.Sample(sampler0, float2(0.5, 0.5)).r; return float4(sampled, texture0.Load(int3(1, 0, 0)).g, 0, 1); }
)"};
    const std::uint8_t pixels[] = {0, 0, 0, 255, 255, 255, 255, 255};
    auto source = GpuTest::texture(kFormatRgba8Unorm, 2, 1, kBindShaderResource, pixels, 8);
    SamplerDesc sd;
    sd.filter = 0x15;
    std::shared_ptr<SamplerState> sampler;
    ASSERT_EQ(gpu().device->createSamplerState(sd, sampler), 0);
    for (const char* text : shaders) {
        auto target = GpuTest::texture(kFormatRgba16Float, 1, 1, kBindRenderTarget | kBindShaderResource);
        drawWithBlend(target, GpuTest::shader(text, "ps_5_0"), BlendDesc{}, nullptr, source, sampler);
        const auto bytes = GpuTest::readBack(target);
        std::uint16_t h[4];
        std::memcpy(h, bytes.data(), 8);
        EXPECT_NEAR(GpuTest::halfToFloat(h[0]), 0.5f, 3e-3) << "filtered between the two texels\n" << text;
        EXPECT_FLOAT_EQ(GpuTest::halfToFloat(h[1]), 1.0f) << text;
    }
}

}  // namespace

namespace {

TEST(GpuDevice, VideoMemoryUseCountsWhatTheLayerHolds)
{
    // The exact sums below hold only when the layer adds up its own objects. A figure from the
    // driver could include memory that this test knows nothing about.
    if (gpu().device->core()->nvxMemoryInfo) {
        GTEST_SKIP() << "the driver reports its own memory";
    }
    std::uint64_t budget = 0;
    std::uint64_t before = 0;
    ASSERT_EQ(queryVideoMemory(*gpu().device, budget, before), 0);
    EXPECT_GE(budget, before);
    {
        // Sizes nothing else in this run makes, so that no pooled storage stands in.
        auto texture = GpuTest::texture(kFormatRgba8Unorm, 301, 203, kBindShaderResource);
        std::shared_ptr<StagingTexture> staging;
        ASSERT_EQ(gpu().device->createStagingTexture({301, 203, kFormatRgba8Unorm, 1, 0}, staging), 0);
        std::shared_ptr<VertexBuffer> vertices;
        ASSERT_EQ(gpu().device->createVertexBuffer(112, nullptr, vertices), 0);
        std::uint64_t usage = 0;
        ASSERT_EQ(queryVideoMemory(*gpu().device, budget, usage), 0);
        // Texture and staging copy take 301 * 203 * 4 = 244412 bytes each, and the vertex buffer
        // 112, so use must rise by 488936. The sum is exact, so nothing else may be created or
        // released on this device between the two queries.
        EXPECT_EQ(usage, before + 2 * 301 * 203 * 4 + 112);
        // The budget is the use and the machine's free memory: above the use by more than nothing.
        EXPECT_GT(budget, usage);
    }
    // The three objects were released at the end of the scope. Use must fall back to the first
    // figure, whether or not their storage is kept for another texture.
    std::uint64_t after = 0;
    ASSERT_EQ(queryVideoMemory(*gpu().device, budget, after), 0);
    EXPECT_EQ(after, before);
}

}  // namespace

// A read straight into the program's rows gives the bytes a staging read-back maps, at the
// staging pitch and at a wider one (whose padding it leaves alone), and refuses what it cannot
// lay out so: alpha-only and multisampled textures, a pitch too short or off the texel size, a
// buffer too small.
TEST(GpuDevice, DirectReadGivesTheStagingBytesAndRefusesOtherLayouts)
{
    // This test stands outside the unnamed namespaces, yet kTarget, gpu and the Platform::Gpu
    // names still resolve, because an unnamed namespace is visible to the rest of its file. Five
    // texels a row, an odd number, make row lengths easy to get wrong.
    constexpr std::uint32_t width = 5;
    constexpr std::uint32_t height = 3;
    for (const std::uint32_t format : {kFormatRgba8Unorm, kFormatBgra8Unorm, kFormatRgba16Float, kFormatR32Float}) {
        SCOPED_TRACE(format);
        const std::uint32_t pitch = directReadPitch(format, width);
        // A pitch of 0 is how the function says that a format cannot be read directly, and here it
        // would leave the buffers empty.
        ASSERT_GT(pitch, 0u);
        std::vector<std::uint8_t> source(std::size_t(pitch) * height);
        for (std::size_t i = 0; i < source.size(); ++i) {
            // Small half floats and floats: no byte pattern that reads as NaN.
            source[i] = static_cast<std::uint8_t>((i * 7 + 3) % 60);
        }
        auto texture = GpuTest::texture(format, width, height, kTarget, source.data(), pitch);
        const auto staged = GpuTest::readBack(texture);
        ASSERT_EQ(staged.size(), source.size());
        // The source bytes are at most 59, so 0xEE cannot be mistaken for one: whatever still
        // holds it was not written.
        std::vector<std::uint8_t> direct(source.size(), 0xEE);
        ASSERT_EQ(gpu().context->readTexture(texture, direct.data(), pitch, direct.size()), 0);
        EXPECT_EQ(direct, staged);

        // pitch / width is the texel size, so the wider pitch is still a whole number of texels.
        // For a 4-byte format that is 20 + 2 * 4 = 28 bytes a row.
        const std::uint32_t wide = pitch + 2 * (pitch / width);
        std::vector<std::uint8_t> padded(std::size_t(wide) * height, 0xEE);
        ASSERT_EQ(gpu().context->readTexture(texture, padded.data(), wide, padded.size()), 0);
        for (std::uint32_t y = 0; y < height; ++y) {
            const auto* row = padded.data() + std::size_t(y) * wide;
            EXPECT_TRUE(std::equal(row, row + pitch, staged.data() + std::size_t(y) * pitch)) << "row " << y;
            EXPECT_TRUE(std::all_of(row + pitch, row + wide, [](std::uint8_t b) { return b == 0xEE; })) << "row " << y;
        }
        // One texel less than a row needs: 16 instead of 20 bytes for a 4-byte format.
        EXPECT_NE(gpu().context->readTexture(texture, direct.data(), pitch - pitch / width, direct.size()), 0);
        EXPECT_NE(gpu().context->readTexture(texture, direct.data(), pitch + 1, padded.size()), 0);
        // The pitch is right and the buffer one byte short, 59 of 60 for a 4-byte format. The size
        // has to be checked against the end of the last row.
        EXPECT_NE(gpu().context->readTexture(texture, direct.data(), pitch, direct.size() - 1), 0);
    }
    EXPECT_EQ(directReadPitch(kFormatA8Unorm, width), 0u);
    auto mask = GpuTest::texture(kFormatA8Unorm, width, height, kTarget);
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 16);
    // The mask would need 15 bytes and the buffer has 240, so it is the format that is refused,
    // not the size.
    EXPECT_NE(gpu().context->readTexture(mask, bytes.data(), width, bytes.size()), 0);
    auto multisampled = GpuTest::texture(kFormatRgba16Float, 8, 8, kBindRenderTarget, nullptr, 0, 4);
    EXPECT_NE(gpu().context->readTexture(multisampled, bytes.data(), 64, bytes.size()), 0);
}

// A box upload changes the box alone, in the program's layout of each format, and every
// write of the context raises the texture's write count while reads leave it.
TEST(GpuDevice, BoxUploadAndWriteCount)
{
    auto a = GpuTest::texture(kFormatBgra8Unorm, 4, 3, kTarget);
    // B G R A bytes of two pixels per row, rows 12 bytes apart: the box (1,1)-(3,3).
    const std::uint8_t rows[24] = {10, 20, 30, 40, 11, 21, 31, 41, 0, 0, 0, 0,
                                   12, 22, 32, 42, 13, 23, 33, 43, 0, 0, 0, 0};
    // Counts are compared as greater or equal, not by an exact step, so an operation may raise the
    // count by more than one.
    const std::uint64_t before = a->writeCount();
    const Box box{1, 1, 0, 3, 3, 1};
    ASSERT_EQ(gpu().context->updateSubresource(a, &box, rows, 12), 0);
    const std::uint64_t afterUpload = a->writeCount();
    EXPECT_GT(afterUpload, before);
    auto pixels = GpuTest::readBack(a);
    EXPECT_EQ(a->writeCount(), afterUpload);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const std::uint8_t* p = &pixels[(y * 4 + x) * 4];
            // The box ends at y = 3, which is also the bottom of the texture, so no lower bound on
            // y is needed.
            const bool inside = x >= 1 && x < 3 && y >= 1;
            if (!inside) {
                // The texture was made without data and so starts cleared; a single non-zero bit
                // outside the box means that the upload spilled over.
                EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
                continue;
            }
            // Positions in rows are relative to the box's corner: pixel (2, 2) reads from 1 * 12 +
            // 1 * 4 = 16, the bytes 13, 23, 33, 43. The last four bytes of a row are padding.
            const std::uint8_t* want = &rows[(y - 1) * 12 + (x - 1) * 4];
            EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4), std::vector<std::uint8_t>(want, want + 4)) << x << "," << y;
        }
    }

    // Alpha-only rows, one byte a pixel; the box runs past the right edge and is cut there.
    auto mask = GpuTest::texture(kFormatA8Unorm, 4, 2, kTarget);
    // Rows are 3 bytes apart. The box spans x from 2 to 7, but the texture ends at 4, so two bytes
    // a row are taken and 77 and 99 must not appear. The cut must not change the step between
    // rows: the second row still starts at 150. The box as given is 5 wide, so the pitch has to be
    // measured against the cut width.
    const std::uint8_t alpha[6] = {100, 200, 77, 150, 250, 99};
    const Box wide{2, 0, 0, 7, 2, 1};
    ASSERT_EQ(gpu().context->updateSubresource(mask, &wide, alpha, 3), 0);
    const auto alphaBack = GpuTest::readBack(mask);
    EXPECT_EQ(alphaBack, (std::vector<std::uint8_t>{0, 0, 100, 200, 0, 0, 150, 250}));

    // Two pixels of four bytes need 8 bytes a row. Failures are negative result codes, hence the
    // comparison with zero.
    EXPECT_LT(gpu().context->updateSubresource(a, &box, rows, 4), 0);  // rows shorter than the box
    EXPECT_LT(gpu().context->updateSubresource(a, &box, nullptr, 12), 0);

    std::shared_ptr<RenderTargetView> rtv;
    ASSERT_EQ(gpu().device->createRenderTargetView(a, rtv), 0);
    const float red[4] = {1, 0, 0, 1};
    std::uint64_t count = a->writeCount();
    gpu().context->clearRenderTargetView(rtv, red);
    EXPECT_GT(a->writeCount(), count);
    count = a->writeCount();
    // A clear of a single pixel counts as a write too.
    gpu().context->clearView(rtv, red, {0, 0, 1, 1});
    EXPECT_GT(a->writeCount(), count);
    count = a->writeCount();
    auto b = GpuTest::texture(kFormatBgra8Unorm, 4, 3, kTarget);
    // A null box copies the whole texture. This call only reads a and fills b, so that the
    // copyResource after it has a source; the rise checked below is the one that copyResource must
    // cause.
    ASSERT_EQ(gpu().context->copySubresourceRegion(b, 0, 0, a, nullptr), 0);
    ASSERT_EQ(gpu().context->copyResource(a, b), 0);
    EXPECT_GT(a->writeCount(), count);
    count = b->writeCount();
    // The last kind of write is a draw: the count must rise on b, the target.
    GpuTest::pass(b, copyShader(), a);
    EXPECT_GT(b->writeCount(), count);
}
