/*
 * Draws through a render target into GPU textures and checks the texels that come back. A typical
 * test fills a texture, wraps it in a target, draws inside a DrawScope, lets the scope close, then
 * copies the texture to a staging texture and compares it with values worked out by hand. Textures
 * made here live on one shared device, while those of a ResourceBuffer belong to the Direct3D
 * service, and each must be read through the device that made it. Expected colours are
 * premultiplied by alpha throughout.
 */
#include "media/Direct3DService.h"
#include "media/RenderTargetDirect3D.h"
#include "media/ResourceBuffer.h"
#include "platform/draw/PathGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include "MediaTestSupport.h"
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace render_target_direct3_d_test {

namespace {

using Platform::Draw::Color;
using Platform::Draw::SolidColorBrush;
namespace Gpu = Platform::Gpu;

// Owns a device and its context for the tests that need no service. A failed creation throws, so
// no instance exists without both.
struct GpuDevice {
    GpuDevice()
    {
        if (Gpu::Device::create(device, context) < 0) {
            throw std::runtime_error("no GPU device");
        }
    }
    std::unique_ptr<Gpu::Device> device;
    std::unique_ptr<Gpu::Context> context;
};

GpuDevice& gpu()
{
    // Created on the first call and shared by later ones, so textures from different tests and
    // threads belong to the same device. If the constructor throws, the next call tries again.
    static GpuDevice instance;
    return instance;
}

float halfToFloat(std::uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    // With exponent 0 there is no implied leading bit, which covers zero and the smallest values.
    // Otherwise the implied 0x400 is added and the scale is 2^(exponent - 25): 0x3800 has exponent
    // 14 and mantissa 0, so 1024 * 2^-11 = 0.5.
    float value = exponent == 0 ? std::ldexp(static_cast<float>(mantissa), -24)
                                : std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return (h & 0x8000) ? -value : value;
}

std::uint16_t floatToHalf(float f)
{
    // Exact for the few values the tests use: 0 and signed powers of two times 1 to 2 in eighths.
    if (f == 0.0f) {
        return 0;
    }
    // The sign goes into the top bit and the magnitude is encoded on its own: -0.25 becomes 0x8000
    // | 0x3400 = 0xB400.
    if (f < 0.0f) {
        return static_cast<std::uint16_t>(0x8000 | floatToHalf(-f));
    }
    int exponent = 0;
    const float m = std::frexp(f, &exponent);  // f = m * 2^exponent, m in [0.5, 1)
    // frexp returns a mantissa below 1, so the exponent of the 1.x form is one less, and 15 is the
    // bias of a half. For 1.5, m = 0.75 and exponent = 1 give e = 15 and mantissa 512, so 0x3E00.
    // There is no range check: the caller must stay within the normal halves.
    const int e = exponent - 1 + 15;
    const int mantissa = static_cast<int>((m * 2.0f - 1.0f) * 1024.0f + 0.5f);
    return static_cast<std::uint16_t>((e << 10) | mantissa);
}

// The pitch is the number of bytes in one row of data, so it must match the format: 8 per texel
// for half floats, 4 for eight-bit colour, 1 for a mask. A failed creation is recorded without
// stopping the test.
std::shared_ptr<Gpu::Texture> makeTexture(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                          const void* data, std::uint32_t pitch)
{
    Gpu::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    // Both flags are set because the texture serves as a drawing target and as something that can
    // be read as a source.
    desc.bindFlags = Gpu::kBindShaderResource | Gpu::kBindRenderTarget;
    const Gpu::SubresourceData initial{data, pitch, pitch * height};
    std::shared_ptr<Gpu::Texture> texture;
    EXPECT_GE(gpu().device->createTexture2D(desc, &initial, texture), 0);
    return texture;
}

// Through the device that made the texture: this file's own, or the Direct3D service's.
std::vector<std::uint8_t> readBack(const std::shared_ptr<Gpu::Texture>& texture, std::uint32_t texelBytes,
                                   Gpu::Device* device = nullptr, Gpu::Context* context = nullptr)
{
    // Leaving out the device selects the shared device and its context together. A caller that
    // passes a device must pass the context that belongs to it.
    if (device == nullptr) {
        device = gpu().device.get();
        context = gpu().context.get();
    }
    Gpu::TextureDesc desc = texture->desc();
    // The staging texture takes over size and format but is only mapped by the CPU, so it keeps no
    // bind flags.
    desc.bindFlags = 0;
    std::shared_ptr<Gpu::StagingTexture> staging;
    EXPECT_GE(device->createStagingTexture(desc, staging), 0);
    EXPECT_GE(context->copyResource(staging, texture), 0);
    Gpu::MappedSubresource mapped;
    EXPECT_GE(context->map(staging, mapped), 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(desc.width) * desc.height * texelBytes);
    // Copied row by row because a mapped row may be padded: rowPitch can exceed width *
    // texelBytes. The result has no gaps, which the index arithmetic of the tests relies on.
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        std::memcpy(bytes.data() + y * desc.width * texelBytes, static_cast<const std::uint8_t*>(mapped.data) + y * mapped.rowPitch,
                    desc.width * texelBytes);
    }
    context->unmap(staging);
    return bytes;
}

std::array<float, 4> texel16f(const std::vector<std::uint8_t>& bytes, std::uint32_t width, int x, int y)
{
    std::array<float, 4> result{};
    for (int c = 0; c < 4; ++c) {
        std::uint16_t h = 0;
        // Four halves make 8 bytes per texel. With width 16, the alpha of texel (1, 1) starts at
        // ((16 + 1) * 4 + 3) * 2 = 142. The copy avoids reading a uint16_t through a byte pointer.
        std::memcpy(&h, bytes.data() + ((y * width + x) * 4 + c) * 2, 2);
        result[c] = halfToFloat(h);
    }
    return result;
}

constexpr std::uint32_t kSize = 16;

std::shared_ptr<Gpu::Texture> backgroundTexture16f()
{
    // Premultiplied (0, 0.25, 0, 0.25) everywhere.
    std::vector<std::uint16_t> texels(kSize * kSize * 4, 0);
    for (std::size_t i = 0; i < kSize * kSize; ++i) {
        texels[i * 4 + 1] = floatToHalf(0.25f);
        texels[i * 4 + 3] = floatToHalf(0.25f);
    }
    return makeTexture(Gpu::kFormatRgba16Float, kSize, kSize, texels.data(), kSize * 8);
}

TEST(RenderTargetDirect3D, HalfFloatTargetHoldsPremultipliedTexelsAndKeepsTheRest)
{
    const auto texture = backgroundTexture16f();
    auto target = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
    SolidColorBrush red(Color{1, 0, 0, 0.5f});
    {
        // The inner block ends the scope before the read-back, since the test expects the drawing
        // in the texture once the scope has closed.
        Media::RenderTargetDirect3D::DrawScope scope(*target);
        target->getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 4, 4}, red);
    }
    const auto bytes = readBack(texture, 8);
    const auto inside = texel16f(bytes, kSize, 1, 1);
    // Over the background: 0.5 red + (1 - 0.5) × background.
    EXPECT_NEAR(inside[0], 0.5f, 0.004f);
    EXPECT_NEAR(inside[1], 0.125f, 0.004f);
    EXPECT_NEAR(inside[3], 0.625f, 0.004f);
    const auto outside = texel16f(bytes, kSize, 8, 8);
    // Exact on purpose: a texel outside the drawing must keep its value without any rounding.
    EXPECT_EQ(outside, (std::array<float, 4>{0.0f, 0.25f, 0.0f, 0.25f}));
}

TEST(RenderTargetDirect3D, ClearedTextureIsNotReadBack)
{
    const auto texture = backgroundTexture16f();
    auto target = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
    const float transparent[4] = {0, 0, 0, 0};
    // Only the surface is told of a clear; the texture itself still holds the green background.
    // Had the surface read the texture, green at (1, 1) would be 0.125 instead of 0. The texel at
    // (8, 8) shows that the announced clear also replaces what was not drawn on.
    target->getTarget()->setCleared(transparent);
    SolidColorBrush red(Color{1, 0, 0, 0.5f});
    {
        Media::RenderTargetDirect3D::DrawScope scope(*target);
        target->getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 4, 4}, red);
    }
    const auto bytes = readBack(texture, 8);
    EXPECT_EQ(texel16f(bytes, kSize, 1, 1), (std::array<float, 4>{0.5f, 0.0f, 0.0f, 0.5f}));
    EXPECT_EQ(texel16f(bytes, kSize, 8, 8), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(RenderTargetDirect3D, EightBitTargetsInBothChannelOrders)
{
    struct Case {
        std::uint32_t format;
        int red;  // byte index of red in a texel
    };
    for (const Case& c : {Case{Gpu::kFormatRgba8Unorm, 0}, Case{Gpu::kFormatBgra8Unorm, 2}}) {
        std::vector<std::uint8_t> texels(kSize * kSize * 4, 0);
        // The rest of the texture is transparent, so this texel shows whether earlier contents
        // survive a drawing elsewhere.
        texels[(10 * kSize + 10) * 4 + 3] = 255;  // one untouched opaque black texel
        const auto texture = makeTexture(c.format, kSize, kSize, texels.data(), kSize * 4);
        auto target = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
        SolidColorBrush red(Color{1, 0, 0, 0.5f});
        {
            Media::RenderTargetDirect3D::DrawScope scope(*target);
            target->getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 4, 4}, red);
        }
        const auto bytes = readBack(texture, 4);
        // Half of 255 is 127.5, so either neighbour is accepted. Alpha is byte 3 in both orders;
        // only red moves.
        EXPECT_NEAR(bytes[(1 * kSize + 1) * 4 + c.red], 128, 1);
        EXPECT_NEAR(bytes[(1 * kSize + 1) * 4 + 3], 128, 1);
        EXPECT_EQ(bytes[(10 * kSize + 10) * 4 + 3], 255);
        EXPECT_EQ(bytes[(10 * kSize + 10) * 4 + c.red], 0);
        EXPECT_EQ(bytes[(5 * kSize + 5) * 4 + 3], 0);
    }
}

TEST(RenderTargetDirect3D, MaskTargetDrawsIntoTheAlpha)
{
    std::vector<std::uint8_t> alpha(kSize * kSize, 0);
    // One byte per texel, so the row pitch equals the width and the read-back below uses a texel
    // size of 1.
    const auto texture = makeTexture(Gpu::kFormatA8Unorm, kSize, kSize, alpha.data(), kSize);
    auto target = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
    SolidColorBrush white(Color{1, 1, 1, 1});
    {
        Media::RenderTargetDirect3D::DrawScope scope(*target);
        target->getTarget()->fillRectangle(Platform::Draw::RectF{2, 2, 6, 6}, white);
    }
    const auto bytes = readBack(texture, 1);
    EXPECT_EQ(bytes[3 * kSize + 3], 255);
    EXPECT_EQ(bytes[8 * kSize + 8], 0);
}

TEST(RenderTargetDirect3D, FillOverAStrokeLeavesItsOuterHalf)
{
    std::vector<std::uint8_t> texels(64 * 64 * 4, 0);
    const auto texture = makeTexture(Gpu::kFormatRgba8Unorm, 64, 64, texels.data(), 64 * 4);
    auto target = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
    // The square is built at the origin, and the 10, 10 passed to drawGeometry moves it to 10..30
    // on both axes.
    Platform::Draw::PathGeometry square;
    square.beginFigure({0, 0});
    square.addLine({20, 0});
    square.addLine({20, 20});
    square.addLine({0, 20});
    square.endFigure(true);
    SolidColorBrush red(Color{1, 0, 0, 1});
    SolidColorBrush blue(Color{0, 0, 1, 1});
    {
        Media::RenderTargetDirect3D::DrawScope scope(*target);
        target->drawGeometry(&square, &red, 10, 10, &blue, 4.0f, nullptr, nullptr);
    }
    const auto bytes = readBack(texture, 4);
    auto at = [&](int x, int y, int c) { return bytes[(y * 64 + x) * 4 + c]; };
    // The square spans 10..30; the stroke 8..12 on the left edge.
    EXPECT_EQ(at(8, 20, 2), 255);   // outer half: blue
    EXPECT_EQ(at(9, 20, 2), 255);
    // The stroke reaches columns 10 and 11 too, so red here shows that the fill is painted after
    // the stroke.
    EXPECT_EQ(at(10, 20, 0), 255);  // inner half: covered by the fill
    EXPECT_EQ(at(11, 20, 0), 255);
    EXPECT_EQ(at(7, 20, 3), 0);
    EXPECT_EQ(at(20, 20, 0), 255);

    // A stroke width of 0 fills only.
    std::vector<std::uint8_t> clear(64 * 64 * 4, 0);
    // A fresh texture, so that the stroke of the first drawing cannot be mistaken for one made
    // here.
    const auto second = makeTexture(Gpu::kFormatRgba8Unorm, 64, 64, clear.data(), 64 * 4);
    auto fillOnly = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, second);
    {
        Media::RenderTargetDirect3D::DrawScope scope(*fillOnly);
        fillOnly->drawGeometry(&square, &red, 10, 10, &blue, 0.0f, nullptr, nullptr);
    }
    const auto fillBytes = readBack(second, 4);
    // Column 9 would be covered by a stroke of width 4. It stays transparent although the blue
    // brush is still passed, while column 10 is filled.
    EXPECT_EQ(fillBytes[(20 * 64 + 9) * 4 + 3], 0);
    EXPECT_EQ(fillBytes[(20 * 64 + 10) * 4 + 0], 255);
}

TEST(RenderTargetDirect3D, ResourceBufferInTheFramePixelFormat)
{
    // The order of these locals matters: settings and service exist before the buffer that uses
    // the service, and are destroyed after it, since locals go in reverse order.
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    Media::ResourceBuffer buffer(8, 8);
    // Stops the test on another format, because the read-back below takes each texel as four
    // 16-bit halves.
    ASSERT_EQ(buffer.format, 10u);
    const float transparent[4] = {0, 0, 0, 0};
    buffer.clear(transparent);
    auto target = Media::RenderTargetDirect3D::create(buffer);
    SolidColorBrush red(Color{1, 0, 0, 0.5f});
    {
        Media::RenderTargetDirect3D::DrawScope scope(*target);
        target->getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 8, 8}, red);
    }
    Gpu::TextureDesc desc = buffer.texture->desc();
    desc.bindFlags = 0;
    std::shared_ptr<Gpu::StagingTexture> staging;
    // This local hides the gpu() function, so the copy goes through the service's device, which is
    // the one the buffer's texture belongs to.
    auto& gpu = Media::Direct3DService::Get();
    ASSERT_GE(gpu.device->createStagingTexture(desc, staging), 0);
    ASSERT_GE(gpu.context->copyResource(staging, buffer.texture), 0);
    Gpu::MappedSubresource mapped;
    ASSERT_GE(gpu.context->map(staging, mapped), 0);
    std::uint16_t texel[4];
    // Texel (3, 3): three mapped rows down, then 3 * 8 bytes along. The row step uses rowPitch, as
    // rows may be padded.
    std::memcpy(texel, static_cast<const std::uint8_t*>(mapped.data) + mapped.rowPitch * 3 + 3 * 8, 8);
    gpu.context->unmap(staging);
    EXPECT_EQ(halfToFloat(texel[0]), 0.5f);
    EXPECT_EQ(halfToFloat(texel[1]), 0.0f);
    EXPECT_EQ(halfToFloat(texel[2]), 0.0f);
    EXPECT_EQ(halfToFloat(texel[3]), 0.5f);
}

TEST(RenderTargetDirect3D, ResourceBufferKeepsOneSurfaceThatFollowsItsClears)
{
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    Media::ResourceBuffer buffer(8, 8);
    const float transparent[4] = {0, 0, 0, 0};
    buffer.clear(transparent);
    auto& surface = buffer.getSurface();
    // Repeated calls must give the same object, since the reference taken above is used again
    // after a clear.
    EXPECT_EQ(&buffer.getSurface(), &surface);

    SolidColorBrush red(Color{1, 0, 0, 1});
    {
        Media::RenderTargetDirect3D::DrawScope scope(surface);
        surface.getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 8, 8}, red);
    }
    // A clear after a drawing: the next drawing starts from the cleared texels,
    // not from the surface's last picture.
    const float blue[4] = {0, 0, 0.5f, 0.5f};
    // This clear comes between two scopes on the same surface. If the surface carried on from its
    // last picture, texel (5, 6) would still be opaque red rather than (0, 0, 0.5, 0.5).
    buffer.clear(blue);
    SolidColorBrush green(Color{0, 1, 0, 1});
    {
        Media::RenderTargetDirect3D::DrawScope scope(surface);
        surface.getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 1, 1}, green);
    }
    auto& service = Media::Direct3DService::Get();
    Gpu::TextureDesc desc = buffer.texture->desc();
    desc.bindFlags = 0;
    std::shared_ptr<Gpu::StagingTexture> staging;
    ASSERT_GE(service.device->createStagingTexture(desc, staging), 0);
    ASSERT_GE(service.context->copyResource(staging, buffer.texture), 0);
    Gpu::MappedSubresource mapped;
    ASSERT_GE(service.context->map(staging, mapped), 0);
    // 8 rows of 8 texels at 8 bytes each, so a packed row is 64 bytes.
    std::vector<std::uint8_t> bytes(8 * 8 * 8);
    for (std::uint32_t y = 0; y < 8; ++y) {
        std::memcpy(bytes.data() + y * 64, static_cast<const std::uint8_t*>(mapped.data) + y * mapped.rowPitch, 64);
    }
    service.context->unmap(staging);
    const auto corner = texel16f(bytes, 8, 0, 0);
    const auto rest = texel16f(bytes, 8, 5, 6);
    EXPECT_EQ(corner[1], 1.0f);
    EXPECT_EQ(corner[3], 1.0f);
    EXPECT_EQ(rest[0], 0.0f);
    EXPECT_EQ(rest[1], 0.0f);
    EXPECT_EQ(rest[2], 0.5f);
    EXPECT_EQ(rest[3], 0.5f);
}

// Each texel of a half-float texture against a CPU picture of what it must hold.
void expectTexels(const std::shared_ptr<Gpu::Texture>& texture,
                  const std::function<std::array<float, 4>(int, int)>& expected, const char* step,
                  bool serviceDevice = false)
{
    const std::uint32_t width = texture->desc().width;
    const std::uint32_t height = texture->desc().height;
    // The caller says which device owns the texture, because a texture cannot be copied through
    // the context of another one.
    const auto bytes = serviceDevice ? readBack(texture, 8, Media::Direct3DService::Get().device.get(),
                                                Media::Direct3DService::Get().context.get())
                                     : readBack(texture, 8);
    int wrong = 0;
    for (int y = 0; y < static_cast<int>(height); ++y) {
        for (int x = 0; x < static_cast<int>(width); ++x) {
            const auto texel = texel16f(bytes, width, x, y);
            const auto want = expected(x, y);
            bool near = true;
            for (int c = 0; c < 4; ++c) {
                // A NaN fails this comparison as well, so it counts as a wrong texel.
                near = near && std::abs(texel[c] - want[c]) <= 0.002f;
            }
            // The count goes up for each wrong texel, but only the first four are printed, so a
            // wholly wrong picture does not flood the log. The total is reported at the end.
            if (!near && ++wrong <= 4) {
                ADD_FAILURE() << step << ": texel " << x << "," << y << " is " << texel[0] << " " << texel[1] << " "
                              << texel[2] << " " << texel[3];
            }
        }
    }
    EXPECT_EQ(wrong, 0) << step;
}

// Right and bottom are excluded, which matches how a fill covers whole texels: 0 to 4 covers
// columns 0 to 3. A rectangle with left equal to right contains nothing.
bool insideRect(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// A kept surface cleared between scopes shows only the last scope's drawing, however
// little of the picture each scope covers.
TEST(RenderTargetDirect3D, ClearedSurfaceShowsOnlyTheLastScope)
{
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    Media::ResourceBuffer buffer(40, 24);
    const float transparent[4] = {0, 0, 0, 0};
    auto& surface = buffer.getSurface();
    struct Step {
        float left, top, right, bottom;
        Color color;
    };
    // The order is part of the test. The second rectangle lies wholly inside the first, so any red
    // left around it would show. The third draws nothing, so the scope must still leave the
    // texture cleared. The fourth lies apart from the others at the right edge.
    const Step steps[] = {
        {2, 2, 30, 20, {1, 0, 0, 1}},
        {20, 10, 24, 12, {0, 1, 0, 0.5f}},
        {0, 0, 0, 0, {0, 0, 1, 1}},  // nothing drawn: the clear alone
        {36, 0, 40, 24, {0, 0, 1, 0.25f}},
    };
    for (const Step& step : steps) {
        // Clearing comes before each scope, with the same surface kept through all steps, so its
        // memory of the earlier picture is what is being tested.
        buffer.clear(transparent);
        SolidColorBrush brush(step.color);
        {
            Media::RenderTargetDirect3D::DrawScope scope(surface);
            surface.getTarget()->fillRectangle(Platform::Draw::RectF{step.left, step.top, step.right, step.bottom},
                                               brush);
        }
        const Color c = step.color;
        expectTexels(
            buffer.texture,
            [&](int x, int y) {
                if (!insideRect(x, y, static_cast<int>(step.left), static_cast<int>(step.top),
                                static_cast<int>(step.right), static_cast<int>(step.bottom))) {
                    return std::array<float, 4>{0, 0, 0, 0};
                }
                // The brush colour is straight, the texture premultiplied: blue with alpha 0.25 is
                // expected as (0, 0, 0.25, 0.25).
                return std::array<float, 4>{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
            },
            "cleared scope", true);
    }
}

// Scopes in turn without a clear build on each other; a write of the GPU between two
// scopes is what the next one starts from.
TEST(RenderTargetDirect3D, ScopesBuildOnTheTextureAsTheGpuLeftIt)
{
    const auto texture = backgroundTexture16f();
    auto target = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
    const std::array<float, 4> background{0.0f, 0.25f, 0.0f, 0.25f};
    const std::array<float, 4> red{1, 0, 0, 1};
    const std::array<float, 4> blue{0, 0, 1, 1};
    const std::array<float, 4> white{1, 1, 1, 1};
    // Each call opens and closes a scope of its own, so two calls test what carries over from one
    // scope to the next. The brush is declared first and therefore outlives the scope.
    auto fill = [&](float left, float top, float right, float bottom, const Color& color) {
        SolidColorBrush brush(color);
        Media::RenderTargetDirect3D::DrawScope scope(*target);
        target->getTarget()->fillRectangle(Platform::Draw::RectF{left, top, right, bottom}, brush);
    };
    fill(0, 0, 4, 4, Color{1, 0, 0, 1});
    fill(8, 8, 12, 12, Color{0, 0, 1, 1});
    expectTexels(
        texture,
        [&](int x, int y) {
            return insideRect(x, y, 0, 0, 4, 4) ? red : insideRect(x, y, 8, 8, 12, 12) ? blue : background;
        },
        "two scopes");

    // The GPU paints the left half white; a translucent scope over it and the red square
    // must blend with the white, and leave the rest as the GPU left it.
    std::shared_ptr<Gpu::RenderTargetView> view;
    ASSERT_GE(gpu().device->createRenderTargetView(texture, view), 0);
    const float opaqueWhite[4] = {1, 1, 1, 1};
    // Writes to the texture directly, without telling the target. This also wipes out the red
    // square, which lies in columns 0 to 3.
    gpu().context->clearView(view, opaqueWhite, {0, 0, 8, 16});
    fill(2, 0, 10, 2, Color{0, 0, 1, 0.5f});
    expectTexels(
        texture,
        [&](int x, int y) {
            // The strip crosses the edge of the white area. Up to column 7, half blue over white
            // gives (0.5, 0.5, 1, 1). In columns 8 and 9 it lies over the background: green 0.25 *
            // 0.5 = 0.125 and alpha 0.5 + 0.125 = 0.625.
            if (insideRect(x, y, 2, 0, 10, 2)) {
                return x < 8 ? std::array<float, 4>{0.5f, 0.5f, 1.0f, 1.0f}
                             : std::array<float, 4>{0.0f, 0.125f, 0.5f, 0.625f};
            }
            if (insideRect(x, y, 0, 0, 8, 16)) {
                return white;
            }
            return insideRect(x, y, 8, 8, 12, 12) ? blue : background;
        },
        "after a GPU write");
}

// Half-float texels beyond 0 to 1 stay as they are where nothing is drawn, and a translucent
// drawing blends over them unclamped: premultiplied colour plus (1 - alpha) times the texel,
// whether a rectangle or a figure taller than the slices tall figures are filled in.
TEST(RenderTargetDirect3D, HalfFloatTexelsBeyondOneBlendUnclamped)
{
    using Texel = std::array<float, 4>;
    struct Case {
        const char* name;
        Texel background;
        Color color;
        bool tallFigure;
    };
    // Values are chosen so that clamping would show. In the first case red is 0.5 + 2 * 0.5 = 1.5
    // and green 0.25 - 0.125 = 0.125; with the background clamped to 0..1 they would be 1.0 and
    // 0.25. All backgrounds are exact as halves, so untouched texels can be compared without
    // tolerance.
    const std::vector<Case> cases = {
        {"over 2 and -0.25, half alpha", {2.0f, -0.25f, 0.5f, 1.0f}, {1, 0.5f, 0, 0.5f}, false},
        {"over 4 and 8, quarter alpha", {4.0f, 0.0f, 8.0f, 0.5f}, {0, 0, 1, 0.25f}, false},
        {"opaque over -0.5 and 1.5", {-0.5f, 1.5f, 0.25f, 0.75f}, {0, 1, 0, 1}, false},
        {"tall figure over 2 and -0.25", {2.0f, -0.25f, 0.5f, 1.0f}, {1, 0.5f, 0, 0.5f}, true},
        {"tall figure over 4 and 8", {4.0f, 0.0f, 8.0f, 0.5f}, {0, 0, 1, 0.25f}, true},
    };
    constexpr std::uint32_t kWidth = 16;
    constexpr std::uint32_t kHeight = 96;
    for (const Case& c : cases) {
        std::vector<std::uint16_t> texels(kWidth * kHeight * 4);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            texels[i] = floatToHalf(c.background[i % 4]);
        }
        const auto texture = makeTexture(Gpu::kFormatRgba16Float, kWidth, kHeight, texels.data(), kWidth * 8);
        auto target = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
        const SolidColorBrush brush(c.color);
        {
            Media::RenderTargetDirect3D::DrawScope scope(*target);
            if (c.tallFigure) {
                // Columns 4 to 9 covered on every row; the left edge leans.
                Platform::Draw::PathGeometry figure;
                // Starts above the first row and ends below the last, so its horizontal edges
                // never cut through a row of the texture.
                figure.beginFigure({2.3f, -1.0f});
                figure.addLine({9.6f, -1.0f});
                figure.addLine({9.6f, 97.0f});
                figure.addLine({3.1f, 97.0f});
                figure.endFigure(true);
                target->drawGeometry(&figure, &brush, 0, 0, nullptr, 0, nullptr, nullptr);
            } else {
                target->getTarget()->fillRectangle(Platform::Draw::RectF{4, 0, 10, 96}, brush);
            }
        }
        const auto bytes = readBack(texture, 8);
        Texel want;
        for (int k = 0; k < 3; ++k) {
            const float channel = k == 0 ? c.color.r : k == 1 ? c.color.g : c.color.b;
            want[k] = channel * c.color.a + c.background[k] * (1.0f - c.color.a);
        }
        want[3] = c.color.a + c.background[3] * (1.0f - c.color.a);
        // Samples the first and last rows and some between. Column 6 is well inside both shapes,
        // while columns 1 and 12 lie outside them.
        for (const int y : {0, 31, 32, 50, 95}) {
            const Texel drawn = texel16f(bytes, kWidth, 6, y);
            for (int k = 0; k < 4; ++k) {
                // The tolerance grows with the value, since halves get coarser as they get larger:
                // a blue of 0.25 + 8 * 0.75 = 6.25 is allowed 0.0125, while values up to 1 are
                // allowed 0.002.
                EXPECT_NEAR(drawn[k], want[k], 0.002f * std::max(1.0f, std::abs(want[k])))
                    << c.name << ": row " << y << " channel " << k;
            }
            EXPECT_EQ(texel16f(bytes, kWidth, 1, y), c.background) << c.name << ": row " << y;
            EXPECT_EQ(texel16f(bytes, kWidth, 12, y), c.background) << c.name << ": row " << y;
        }
    }
}

// A clear announced to the surface and then drawn over on the GPU is not taken for the picture.
TEST(RenderTargetDirect3D, ClearFollowedByAGpuWriteIsReadBack)
{
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    Media::ResourceBuffer buffer(16, 16);
    const float transparent[4] = {0, 0, 0, 0};
    const float blue[4] = {0, 0, 1, 1};
    auto& surface = buffer.getSurface();
    buffer.clear(transparent);
    // Paints rows 8 to 15 after the full clear and before any scope. A surface that trusted the
    // earlier clear would put transparent texels back there, so the lower half must come out blue.
    buffer.clearRect(blue, 0, 8, 16, 16);
    SolidColorBrush red(Color{1, 0, 0, 1});
    {
        Media::RenderTargetDirect3D::DrawScope scope(surface);
        surface.getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 2, 2}, red);
    }
    expectTexels(
        buffer.texture,
        [&](int x, int y) {
            if (insideRect(x, y, 0, 0, 2, 2)) {
                return std::array<float, 4>{1, 0, 0, 1};
            }
            return y >= 8 ? std::array<float, 4>{0, 0, 1, 1} : std::array<float, 4>{0, 0, 0, 0};
        },
        "clear, GPU write, scope", true);
}

TEST(RenderTargetDirect3D, OtherFormatsRaiseTheSurfaceError)
{
    std::vector<float> texels(kSize * kSize, 0.0f);
    const auto texture = makeTexture(Gpu::kFormatR32Float, kSize, kSize, texels.data(), kSize * 4);
    try {
        Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
        // Reached only when create accepts the format. FAIL returns from the test rather than
        // throwing, so the handler below cannot catch it.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Only part of the message is checked, so its remaining wording may change without
        // breaking the test.
        EXPECT_NE(std::string(e.what()).find("Media::ResourceBuffer::getSurface"), std::string::npos);
    }
}

TEST(RenderTargetDirect3D, TwoThreadsScopesAreSerialised)
{
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> broken{0};
    // Each thread has its own texture and target, but both use the shared device and context. The
    // scopes are what must keep them apart.
    auto work = [&](float green) {
        std::vector<std::uint8_t> texels(kSize * kSize * 4, 0);
        const auto texture = makeTexture(Gpu::kFormatRgba8Unorm, kSize, kSize, texels.data(), kSize * 4);
        auto target = Media::RenderTargetDirect3D::create(*gpu().device, *gpu().context, texture);
        SolidColorBrush brush(Color{0, green, 0, 1});
        for (int i = 0; i < 40; ++i) {
            Media::RenderTargetDirect3D::DrawScope scope(*target);
            // Counts the threads that are inside a scope at this moment. It is 1 while scopes
            // exclude each other and becomes 2 if they overlap.
            const int now = ++inside;
            most = std::max(most.load(), now);
            target->getTarget()->fillRectangle(Platform::Draw::RectF{0, 0, 16, 16}, brush);
            --inside;
        }
        // Nothing is drawn in this scope. It holds the other thread off while the read-back uses
        // the shared context.
        Media::RenderTargetDirect3D::DrawScope scope(*target);
        const auto bytes = readBack(texture, 4);
        // Byte 1 of the first texel is green: 255 is expected for 1.0 and 128 for 0.5, give or
        // take one. Opaque fills leave the same colour however often they repeat.
        if (std::abs(bytes[1] - static_cast<int>(green * 255.0f + 0.5f)) > 1) {
            ++broken;
        }
    };
    std::thread a(work, 1.0f);
    std::thread b(work, 0.5f);
    // Both threads must finish before the counters are read, and before the locals they hold by
    // reference go away.
    a.join();
    b.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(broken.load(), 0);
}

}  // namespace

}  // namespace render_target_direct3_d_test
