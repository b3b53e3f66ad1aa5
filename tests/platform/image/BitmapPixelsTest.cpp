/*
 * Feeds small hand-written pictures to createBitmap and writeBitmap and checks the words, alpha
 * state and refusals that come out. Source pictures are lists of 32-bit words; rgbaRows spreads
 * them into bytes at a chosen pitch, the image code turns those rows into a bitmap, and getPixel
 * reads the words back. The first test covers layouts and widths; the second writes to one bitmap
 * repeatedly, so each of its steps relies on the state the step before left.
 */
#include "platform/image/BitmapPixels.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <vector>

#include "platform/draw/Bitmap.h"
#include "platform/draw/QtAccess.h"

namespace {

using Platform::Image::PixelLayout;

// Rows of R, G, B, A bytes, one pixel per entry (0xAABBGGRR read as a little-endian word).
std::vector<std::uint8_t> rgbaRows(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t pitch)
{
    // The list must hold whole rows: the division drops a remainder, and a width of 0 may not be
    // passed.
    const std::uint32_t height = static_cast<std::uint32_t>(pixels.size()) / width;
    // Padding past each row keeps the 0xEE fill, so a converter that strayed into it would produce
    // a word the expected lists do not contain.
    std::vector<std::uint8_t> bytes(std::size_t(pitch) * height, 0xEE);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[y * width + x];
            for (int i = 0; i < 4; ++i) {
                // The lowest byte goes first: 0xFF123456 is stored as 56 34 12 FF, that is R 0x56,
                // G 0x34, B 0x12, A 0xFF, and the bitmap should hold it as 0xFF563412.
                bytes[std::size_t(y) * pitch + x * 4 + i] = static_cast<std::uint8_t>(p >> (8 * i));
            }
        }
    }
    return bytes;
}

TEST(BitmapPixels, RgbaRowsBecomeBitmapWordsAndOpaqueOnesDrawAsOpaque)
{
    struct Case {
        const char* name;
        PixelLayout layout;
        std::uint32_t width;
        std::vector<std::uint32_t> pixels;  // 0xAABBGGRR
        std::vector<std::uint32_t> words;   // 0xAARRGGBB as the bitmap holds them
        // Expected absence of an alpha channel in the image's format, not a value per pixel: one
        // pixel with alpha below 255 makes it false, except under OpaqueRgba.
        bool opaque;
    };
    // The lone translucent pixel sits at index 4 of 5, 0 of 4 and 6 of 8, so an opacity check that
    // skipped one of the step sizes or the tail would call that picture opaque. In the BGRA case
    // the source words already equal the bitmap's.
    const std::vector<Case> cases = {
        // Seven wide: the four-pixel steps and the tail both convert.
        {"opaque, seven wide", PixelLayout::PremultipliedRgba, 7,
         {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF123456u, 0xFF010203u, 0xFFFFFFFFu, 0xFF000000u},
         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF563412u, 0xFF030201u, 0xFFFFFFFFu, 0xFF000000u}, true},
        {"one translucent pixel in the tail", PixelLayout::PremultipliedRgba, 5,
         {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0x80000040u},
         {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0x80400000u}, false},
        {"one translucent pixel in a step", PixelLayout::PremultipliedRgba, 4,
         {0x00000000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu},
         {0x00000000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u}, false},
        // Thirteen wide: an eight-pixel step, a four-pixel step and the tail.
        {"opaque, thirteen wide", PixelLayout::PremultipliedRgba, 13,
         {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF123456u, 0xFF010203u, 0xFFFFFFFFu, 0xFF000000u, 0xFFA1B2C3u,
          0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF123456u, 0xFF010203u},
         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF563412u, 0xFF030201u, 0xFFFFFFFFu, 0xFF000000u, 0xFFC3B2A1u,
          0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF563412u, 0xFF030201u},
         true},
        {"one translucent pixel in an eight-pixel step", PixelLayout::PremultipliedRgba, 8,
         {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0x7F102030u, 0xFF0000FFu},
         {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0x7F302010u, 0xFFFF0000u},
         false},
        {"opaque layout over eight-pixel steps", PixelLayout::OpaqueRgba, 9,
         {0x000000FFu, 0x12345678u, 0x00000000u, 0x7F00FF00u, 0x01020304u, 0x00FF0000u, 0x80808080u, 0x00000001u,
          0x00ABCDEFu},
         {0xFFFF0000u, 0xFF785634u, 0xFF000000u, 0xFF00FF00u, 0xFF040302u, 0xFF0000FFu, 0xFF808080u, 0xFF010000u,
          0xFFEFCDABu},
         true},
        {"opaque layout ignores the fourth byte", PixelLayout::OpaqueRgba, 2, {0x000000FFu, 0x12345678u},
         {0xFFFF0000u, 0xFF785634u}, true},
        {"BGRA rows copy as they are", PixelLayout::PremultipliedBgra, 2, {0x80402010u, 0xFF000000u},
         {0x80402010u, 0xFF000000u}, false},
    };
    for (const Case& c : cases) {
        // A pitch wider than the row: the padding is never read into the picture.
        const std::uint32_t pitch = c.width * 4 + 8;
        const std::uint32_t height = static_cast<std::uint32_t>(c.pixels.size()) / c.width;
        const auto bytes = rgbaRows(c.pixels, c.width, pitch);
        const auto bitmap = Platform::Image::createBitmap(bytes.data(), c.width, height, pitch, c.layout);
        ASSERT_NE(bitmap, nullptr) << c.name;
        ASSERT_EQ(bitmap->getWidth(), static_cast<int>(c.width)) << c.name;
        for (std::uint32_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(bitmap->getPixel(static_cast<int>(i % c.width), static_cast<int>(i / c.width)), c.words[i])
                << c.name << " pixel " << i;
        }
        EXPECT_EQ(!bitmap->impl().image.hasAlphaChannel(), c.opaque) << c.name;
    }
    // Bad arguments give null: no width, no rows, and a pitch of 4 where two pixels need 8 bytes.
    // The last must be caught before reading, since the array holds one pixel only.
    const std::uint8_t one[4] = {};
    EXPECT_EQ(Platform::Image::createBitmap(one, 0, 1, 4, PixelLayout::PremultipliedRgba), nullptr);
    EXPECT_EQ(Platform::Image::createBitmap(nullptr, 1, 1, 4, PixelLayout::PremultipliedRgba), nullptr);
    EXPECT_EQ(Platform::Image::createBitmap(one, 2, 1, 4, PixelLayout::PremultipliedRgba), nullptr);
}


TEST(BitmapPixels, WritingIntoABitmapOfTheSameSizeReplacesItsPicture)
{
    const std::uint32_t width = 6;
    const std::vector<std::uint32_t> opaque(12, 0xFF0000FFu);
    std::vector<std::uint32_t> translucent(12, 0xFF00FF00u);
    // Index 11 is x 5, y 1, the last pixel of the last row, so opacity has to be gathered over all
    // rows. Red and blue are 0, which makes the word the same in both byte orders.
    translucent[11] = 0x40004000u;
    const auto opaqueRows = rgbaRows(opaque, width, width * 4);
    const auto translucentRows = rgbaRows(translucent, width, width * 4);
    const auto bitmap =
        Platform::Image::createBitmap(opaqueRows.data(), width, 2, width * 4, PixelLayout::PremultipliedRgba);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(bitmap->impl().image.hasAlphaChannel());
    // A non-null image of any size will do: the checks below only ask whether a write kept it or
    // cleared it.
    bitmap->impl().shrunk = QImage(1, 1, QImage::Format_RGB32);

    // Another size, or no rows: refused, the picture as it was.
    EXPECT_FALSE(Platform::Image::writeBitmap(*bitmap, translucentRows.data(), 3, 4, 12, PixelLayout::PremultipliedRgba));
    EXPECT_FALSE(Platform::Image::writeBitmap(*bitmap, nullptr, width, 2, width * 4, PixelLayout::PremultipliedRgba));
    // The refused 3 x 4 picture has the same 12 pixels as the 6 x 2 bitmap, so comparing pixel
    // counts would not be enough; both sides have to match.
    EXPECT_EQ(bitmap->getPixel(5, 1), 0xFFFF0000u);
    EXPECT_FALSE(bitmap->impl().shrunk.isNull());

    // A translucent picture into the opaque one: it blends again, and the old shrink goes.
    ASSERT_TRUE(
        Platform::Image::writeBitmap(*bitmap, translucentRows.data(), width, 2, width * 4, PixelLayout::PremultipliedRgba));
    EXPECT_TRUE(bitmap->impl().image.hasAlphaChannel());
    EXPECT_TRUE(bitmap->impl().shrunk.isNull());
    EXPECT_EQ(bitmap->getPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(bitmap->getPixel(5, 1), 0x40004000u);
    // And an opaque one again.
    ASSERT_TRUE(Platform::Image::writeBitmap(*bitmap, opaqueRows.data(), width, 2, width * 4, PixelLayout::PremultipliedRgba));
    EXPECT_FALSE(bitmap->impl().image.hasAlphaChannel());
    EXPECT_EQ(bitmap->getPixel(5, 1), 0xFFFF0000u);
}

}  // namespace
