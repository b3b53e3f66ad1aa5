#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "MediaTestSupport.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"

namespace {

using Media::ImageBuffer;
using Media::RenderBuffer;
using Media::ResourceBuffer;

class GpuBufferTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        settings = new MediaTest::Settings();
        holder = new System::Singleton<Media::Direct3DService>();
    }
    static void TearDownTestSuite()
    {
        delete holder;
        delete settings;
    }
    static MediaTest::Settings* settings;
    static System::Singleton<Media::Direct3DService>* holder;
};
MediaTest::Settings* GpuBufferTest::settings = nullptr;
System::Singleton<Media::Direct3DService>* GpuBufferTest::holder = nullptr;

// An 8-bit RGBA image buffer with a distinct value in every byte.
std::vector<std::uint8_t> pattern(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> p(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < p.size(); ++i) {
        p[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return p;
}

std::vector<std::uint8_t> readRgba(const ResourceBuffer& source)
{
    RenderBuffer frame(28, 1, 0);
    frame.createTexture2D(source.width, source.height);
    Media::Direct3DService::Get().context->copyResource(frame.texture, source.texture);
    std::vector<std::uint8_t> out(std::size_t(source.width) * source.height * 4);
    frame.copyToRGBA(out.data());
    return out;
}

TEST_F(GpuBufferTest, ImageBufferPitch)
{
    ImageBuffer a(28, 1, 1, 0);
    EXPECT_EQ(a.pitch, 32u);
    a.resize(9, 2, 0);
    EXPECT_EQ(a.pitch, 64u);
    EXPECT_EQ(a.pixels.size, 128u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.pixels.data()) % 32, 0u);
    ImageBuffer yuy2(107, 17, 1, 0);
    EXPECT_EQ(yuy2.pitch, 64u);
    ImageBuffer half(10, 5, 3, 0);
    EXPECT_EQ(half.pitch, 64u);
    ImageBuffer explicitPitch(41, 3, 3, 12);
    EXPECT_EQ(explicitPitch.pixels.size, 36u);
    try {
        ImageBuffer bad(41, 3, 3, 0);
        FAIL();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("image format not supported.", 0), 0u);
        EXPECT_NE(text.find("dxgi format = 41"), std::string::npos);
        EXPECT_NE(text.find("Media::ImageBuffer::getDefaultPitchSize"), std::string::npos);
    }
}

TEST_F(GpuBufferTest, CopyFromRgbaOnlyOnceAndSizeCapped)
{
    ResourceBuffer empty(0, 0);
    EXPECT_FALSE(empty.texture);
    const auto pixels = pattern(3, 2);
    empty.copyFromRGBA(28, pixels.data(), 3, 2);
    EXPECT_EQ(readRgba(empty), pixels);
    EXPECT_THROW(empty.copyFromRGBA(28, pixels.data(), 3, 2), std::runtime_error);
    ResourceBuffer other(0, 0);
    try {
        other.copyFromRGBA(10, pixels.data(), 3, 2);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("invalid pixel format.", 0), 0u);
    }
    ResourceBuffer wide(20000, 100);
    EXPECT_EQ(wide.width, 16384u);
    EXPECT_EQ(wide.height, 100u);
    EXPECT_EQ(wide.texture->desc().width, 16384u);
}

TEST_F(GpuBufferTest, CreateClippedPlacesTheSourceAtTheOffset)
{
    // A 20 x 20 source of 1.0 everywhere (0x3C00 as a half float).
    const float one[4] = {1, 1, 1, 1};
    ResourceBuffer source(20, 20);
    source.clear(one);
    const struct {
        std::int32_t ox, oy;
        std::uint32_t begin, end;  // covered rows and columns of the result
    } cases[] = {{-10, -10, 0, 10}, {10, 10, 10, 16}, {30, 30, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ox << "," << c.oy);
        auto clipped = source.createClipped(16, 16, c.ox, c.oy);
        ASSERT_EQ(clipped->width, 16u);
        RenderBuffer back(10, 1, 0);
        back.createTexture2D(16, 16);
        Media::Direct3DService::Get().context->copyResource(back.texture, clipped->texture);
        const auto img = back.copyToImageBuffer();
        for (std::uint32_t y = 0; y < 16; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                std::uint16_t h = 0;
                std::memcpy(&h, img->pixels.data() + y * img->pitch + x * 8, 2);
                const bool covered = x >= c.begin && x < c.end && y >= c.begin && y < c.end;
                EXPECT_EQ(h, covered ? 0x3C00 : 0) << x << "," << y;
            }
        }
    }
}

TEST_F(GpuBufferTest, RegionCopyCloneAndClearRect)
{
    const float blue[4] = {0, 0, 1, 1};
    ResourceBuffer source(8, 8);
    const float red[4] = {1, 0, 0, 1};
    source.clear(red);
    source.clearRect(blue, 2, 2, 4, 4);
    source.clearRect(red, 5, 5, 5, 9);  // empty: nothing
    ResourceBuffer part(2, 2);
    part.copyFromRegion(source, 2, 2, 2, 2);
    auto copy = part.clone();
    RenderBuffer back(10, 1, 0);
    back.createTexture2D(2, 2);
    Media::Direct3DService::Get().context->copyResource(back.texture, copy->texture);
    const auto img = back.copyToImageBuffer();
    std::uint16_t h[4];
    std::memcpy(h, img->pixels.data(), 8);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[2], 0x3C00);
    ResourceBuffer untouched(2, 2);
    untouched.copyFromRegion(source, -1, 2, 2, 2);  // negative: skipped
}

TEST_F(GpuBufferTest, AuxiliaryBuffersStartAtTheirInitialValues)
{
    RenderBuffer frame;
    frame.createTexture2D(4, 4);
    frame.lights.resize(1);
    frame.shadowBuffers.resize(1);
    EXPECT_THROW(frame.getShadowBuffer(1), std::out_of_range);
    EXPECT_FALSE(frame.shadowBuffers[0]);
    auto readFloat4 = [](ResourceBuffer& buffer, std::uint32_t format, std::uint32_t bytes) {
        RenderBuffer back(format, 1, 0);
        back.createTexture2D(buffer.width, buffer.height);
        Media::Direct3DService::Get().context->copyResource(back.texture, buffer.texture);
        const auto img = back.copyToImageBuffer();
        std::vector<std::uint8_t> first(img->pixels.data(), img->pixels.data() + bytes);
        return first;
    };
    const auto normal = readFloat4(*frame.getNormalBuffer(), 10, 8);
    std::uint16_t h[4];
    std::memcpy(h, normal.data(), 8);
    EXPECT_EQ(h[2], 0);
    EXPECT_EQ(h[3], 0xBC00);  // -1
    const auto shadow = readFloat4(*frame.getShadowBuffer(0), 16, 8);
    float f[2];
    std::memcpy(f, shadow.data(), 8);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(frame.getShadowBuffer(0)->width, static_cast<std::uint32_t>(Media::Direct3DService::Get().shadowBufferSize));
    const auto depth = readFloat4(*frame.getDepthBuffer(), 41, 4);
    std::memcpy(f, depth.data(), 4);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(frame.getTransparentBuffer()->format, frame.format);
    frame.clearAuxiliaryBuffers();
    EXPECT_FALSE(frame.normalTransparentBuffer);
}

TEST_F(GpuBufferTest, RenderBufferEdgeCases)
{
    RenderBuffer bgra(87, 1, 0);
    bgra.createTexture2D(4, 4);
    EXPECT_THROW(bgra.createUnorderedAccessView(), std::runtime_error);  // not the frame format
    RenderBuffer frame;
    frame.createTexture2D(4, 4);
    const auto first = frame.texture;
    frame.createTexture2D(4, 4);
    EXPECT_EQ(frame.texture, first);  // same size: kept
    std::vector<std::uint8_t> out(64);
    try {
        frame.copyToRGBA(out.data());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("invalid pixel format.", 0), 0u);
    }
    const float grey[4] = {0.5f, 0.25f, 0.75f, 1.0f};
    auto& service = Media::Direct3DService::Get();
    service.context->clearRenderTargetView(frame.createRenderTargetView(), grey);
    auto copy = frame.copyToResourceBuffer(true);
    EXPECT_EQ(copy->width, 4u);
    auto image = frame.copyToImageBuffer();
    EXPECT_EQ(image->format, 10u);
    std::uint16_t h = 0;
    std::memcpy(&h, image->pixels.data() + 2, 2);
    EXPECT_EQ(h, 0x3400);  // 0.25

    RenderBuffer ms(10, 4, 0);
    ms.createTexture2D(4, 4);
    service.context->clearRenderTargetView(ms.createRenderTargetView(), grey);
    auto resolved = ms.copyToResourceBuffer(false);
    RenderBuffer back(10, 1, 0);
    back.createTexture2D(4, 4);
    service.context->copyResource(back.texture, resolved->texture);
    std::memcpy(&h, back.copyToImageBuffer()->pixels.data(), 2);
    EXPECT_EQ(h, 0x3800);  // 0.5
}

TEST_F(GpuBufferTest, FrameFormatImageUploadsDirectly)
{
    auto image = ImageBuffer::makeShared(10, 3, 2, 0);
    std::memset(image->pixels.data(), 0, image->pixels.size);
    const std::uint16_t half = 0x3C00;
    std::memcpy(image->pixels.data() + image->pitch + 8, &half, 2);  // (1, 1) red = 1
    auto buffer = ResourceBuffer::makeShared(*image);
    RenderBuffer back(10, 1, 0);
    back.createTexture2D(3, 2);
    Media::Direct3DService::Get().context->copyResource(back.texture, buffer->texture);
    const auto read = back.copyToImageBuffer();
    std::uint16_t h = 0;
    std::memcpy(&h, read->pixels.data() + read->pitch + 8, 2);
    EXPECT_EQ(h, 0x3C00);
    auto rgba = ImageBuffer::makeShared(28, 3, 2, 0);
    EXPECT_THROW(ResourceBuffer::makeShared(*rgba), std::runtime_error);  // conversion not built yet
    EXPECT_EQ(ResourceBuffer::makeUnique(nullptr, {}), nullptr);
}

}  // namespace
