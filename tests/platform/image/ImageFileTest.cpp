#include "platform/image/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/draw/Bitmap.h"
#include "platform/image/BitmapPixels.h"
#include "platform/image/EmbeddedImage.h"

namespace {

using namespace Platform::Image;

std::string tempPath(const std::string& name)
{
    const char* dir = std::getenv("QV_TEST_TMP");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

TEST(ImageFileTest, WrittenFilesReadBackAtTheCallersPitch)
{
    const std::string path = tempPath("round.png");
    // 32-bit BGR, fourth byte ignored.
    const std::uint8_t bgr[2 * 8] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
    WriteRequest request;
    request.path = path;
    request.pixels = bgr;
    request.width = 2;
    request.height = 2;
    request.pitch = 8;
    const char* step = nullptr;
    ASSERT_GE(write(request, step), 0);
    std::uint32_t width = 0, height = 0;
    ASSERT_GE(readSize(path, width, height), 0);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 2u);
    std::vector<std::uint8_t> rgba(2 * 40, 0xEE);
    ASSERT_GE(readRgba(path, rgba.data(), 2, 2, 40), 0);
    EXPECT_EQ(rgba[0], 3);
    EXPECT_EQ(rgba[2], 1);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(rgba[40 + 4], 12);
    EXPECT_EQ(rgba[8], 0xEE);  // past the row: untouched
    EXPECT_EQ(readRgba(path, rgba.data(), 3, 2, 40), Platform::Os::kInvalidArgument);
}

TEST(ImageFileTest, FailuresNameTheirStep)
{
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(readSize(tempPath("none.png"), width, height), kNotFound);
    const std::string text = tempPath("text.png");
    std::ofstream(text) << "plain text";
    EXPECT_LT(readSize(text, width, height), 0);
    const std::uint8_t pixel[4] = {};
    WriteRequest request;
    request.path = tempPath("missing/dir.png");
    request.pixels = pixel;
    request.width = 1;
    request.height = 1;
    request.pitch = 4;
    const char* step = nullptr;
    EXPECT_LT(write(request, step), 0);
    EXPECT_STREQ(step, "open");
    request.path = tempPath("zero.png");
    request.width = 0;
    EXPECT_LT(write(request, step), 0);
    EXPECT_STREQ(step, "encode");
    EXPECT_FALSE(std::filesystem::exists(request.path));
}

TEST(ImageFileTest, EmbeddedPicturesAndBitmaps)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(readEmbeddedImage(133, bytes));
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_FALSE(readEmbeddedImage(135, bytes));
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    ASSERT_GE(decodePremultipliedBgra(bytes.data(), bytes.size(), pixels, width, height), 0);
    // Picture 133 is drawn on black: every pixel opaque.
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(pixels[3], 255);
    const auto bitmap = createBitmap(pixels.data(), width, height, width * 4, PixelLayout::PremultipliedBgra);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getPixel(0, 0), 0xFF000000u);
}

}  // namespace
