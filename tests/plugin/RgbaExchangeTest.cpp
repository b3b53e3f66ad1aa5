#include "plugin/RgbaExchange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ShaderBuffer.h"
#include "media/ShaderTestSupport.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/Types.h"

namespace rgba_exchange_test {

using Bytes = std::vector<std::uint8_t>;

// The GPU's own conversion, the oracle of the CPU's: the copy shader drawn into an
// 8-bit target, read back.
Bytes readThroughGpu(Media::ResourceBuffer& image)
{
    Media::RenderBuffer target(Platform::Gpu::kFormatRgba8Unorm, 1, 0);
    {
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        target.createTexture2D(image.width, image.height);
        Media::ShaderResourceBuffer source(image);
        ShaderTest::set().copyShader.draw(target, source.getShaderResourceView(), nullptr);
    }
    Bytes bytes(std::size_t(image.width) * image.height * 4);
    target.copyToRGBA(bytes.data());
    return bytes;
}

// And the other way: 8-bit bytes drawn into a half-float image by the copy shader.
ShaderTest::Image writeThroughGpu(const Bytes& bytes, std::uint32_t width, std::uint32_t height)
{
    Media::ResourceBuffer upload(0, 0, Platform::Gpu::kFormatRgba8Unorm);
    upload.copyFromRGBA(Platform::Gpu::kFormatRgba8Unorm, bytes.data(), width, height);
    Media::ResourceBuffer image(width, height);
    {
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        ShaderTest::set().copyShader.draw(image, upload, nullptr);
    }
    return ShaderTest::readBack(image);
}

// Every half-float value, NaNs, infinities and subnormals among them, in a picture whose
// rows do not fill the sixteen-channel steps.
TEST(RgbaExchange, ReadGivesTheGpusBytesForEveryHalfValue)
{
    ShaderTest::shared();
    const int width = 127;
    const int height = 130;
    ShaderTest::Image picture = ShaderTest::blank(width, height);
    for (std::uint32_t h = 0; h < 65536; ++h) {
        picture.pixels[h / 4][h % 4] = ShaderTest::fromHalf(static_cast<std::uint16_t>(h));
    }
    auto image = ShaderTest::upload(picture);
    ASSERT_EQ(image->format, Platform::Gpu::kFormatRgba16Float);
    const Bytes want = readThroughGpu(*image);
    Bytes got(want.size(), 0xCD);
    Plugin::RgbaExchange::read(*image, got.data());
    int differing = 0;
    for (std::size_t i = 0; i < want.size() && differing < 10; ++i) {
        if (got[i] != want[i]) {
            ADD_FAILURE() << "half 0x" << std::hex << i << std::dec << ": " << int(got[i]) << ", the GPU gives "
                          << int(want[i]);
            ++differing;
        }
    }
}

// Every byte value written into a half-float image lands as the half nearest to k / 255,
// at most one unit from the software renderer's own conversion (which rounds toward zero),
// and reads back as the same bytes; an image in the 8-bit format takes and gives the bytes
// unchanged.
TEST(RgbaExchange, WriteGivesTheNearestHalvesAndEightBitImagesKeepTheBytes)
{
    ShaderTest::shared();
    const std::uint32_t width = 9;
    const std::uint32_t height = 8;
    Bytes bytes(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    Media::ResourceBuffer image(width, height);
    ASSERT_EQ(image.format, Platform::Gpu::kFormatRgba16Float);
    Plugin::RgbaExchange::write(image, bytes.data());
    const ShaderTest::Image got = ShaderTest::readBack(image);
    const ShaderTest::Image gpu = writeThroughGpu(bytes, width, height);
    ASSERT_EQ(got.pixels.size(), gpu.pixels.size());
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            const int k = bytes[i * 4 + c];
            const int half = ShaderTest::toHalf(got.pixels[i][c]);
            EXPECT_EQ(half, ShaderTest::toHalf(static_cast<float>(k) / 255.0f)) << "byte " << k;
            EXPECT_LE(std::abs(half - int(ShaderTest::toHalf(gpu.pixels[i][c]))), 1) << "byte " << k;
        }
    }
    Bytes back(bytes.size());
    Plugin::RgbaExchange::read(image, back.data());
    EXPECT_EQ(back, bytes);

    Media::ResourceBuffer narrow(0, 0, Platform::Gpu::kFormatRgba8Unorm);
    narrow.copyFromRGBA(Platform::Gpu::kFormatRgba8Unorm, bytes.data(), width, height);
    back.assign(bytes.size(), 0);
    Plugin::RgbaExchange::read(narrow, back.data());
    EXPECT_EQ(back, bytes);
    Bytes inverted(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        inverted[i] = static_cast<std::uint8_t>(255 - bytes[i]);
    }
    Plugin::RgbaExchange::write(narrow, inverted.data());
    Plugin::RgbaExchange::read(narrow, back.data());
    EXPECT_EQ(back, inverted);
}

}  // namespace rgba_exchange_test
