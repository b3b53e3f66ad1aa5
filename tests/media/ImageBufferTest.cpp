/*
 * Checks the image buffer's pitch and size arithmetic, the DIB headers it fills in, and the pixel
 * copies into and out of it. A table of formats drives both the header test and the round-trip
 * test, so one row fixes the expected header, DIB row length and row order for both. Expected
 * bytes are worked out in the tests from the DIB layout, except in one test that takes them from
 * ImageMagick. The round-trip and mismatch tests fill the buffer with a nonzero byte first, so
 * that bytes a conversion leaves alone show up.
 */
#include "media/ImageBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/LogCapture.h"
#include "MessageOf.h"

namespace {

using Media::BitmapInfoHeader;
using Media::ImageBuffer;

// A file that cannot be opened gives an empty vector rather than an error, so the caller's size
// checks are what reports it.
std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string tempPath(const std::string& name)
{
    // getenv returns null for an unset variable, and a std::string must not be built from null,
    // hence the fallback directory.
    const char* dir = std::getenv("QV_TEST_TMP");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// One format with its DIB form. Where dibPixel is smaller than bufferPixel (3 to 4, 6 to 8) the
// conversion has to pad each pixel; bottomUp means that DIB row 0 is the last row of the picture.
struct DibCase {
    std::uint32_t format;
    std::uint16_t bits;
    std::uint32_t compression;
    std::uint32_t dibPixel;  // bytes per pixel in the DIB
    std::uint32_t bufferPixel;
    bool bottomUp;
};

const DibCase kCases[] = {
    {107, 16, Media::makeFourCc('Y', 'U', 'Y', '2'), 2, 2, false},
    {88, 24, 0, 3, 4, true},
    {87, 32, 0, 4, 4, true},
    {13, 48, Media::makeFourCc('Z', 'R', '4', '8'), 6, 8, false},
    {10, 64, Media::makeFourCc('W', 'V', '6', '4'), 8, 8, false},
    {11, 64, Media::makeFourCc('K', 'T', '6', '4'), 8, 8, false},
};

TEST(ImageBufferTest, DefaultPitchesAndHeaders)
{
    // The pitch is the row's bytes rounded up to a multiple of 32. These rows take 36, 40, 34 and
    // 32 bytes, so the first three go up to 64 and the last stays at 32.
    EXPECT_EQ(ImageBuffer::getDefaultPitchSize(28, 9), 64u);
    EXPECT_EQ(ImageBuffer::getDefaultPitchSize(10, 5), 64u);
    EXPECT_EQ(ImageBuffer::getDefaultPitchSize(107, 17), 64u);
    EXPECT_EQ(ImageBuffer::getDefaultPitchSize(88, 8), 32u);
    for (const DibCase& c : kCases) {
        for (std::uint32_t width : {8u, 9u}) {
            BitmapInfoHeader header;
            header.biXPelsPerMeter = 77;  // fields the header does not name stay as they were
            ImageBuffer::getBitmapInfoHeader(header, c.format, width, 3);
            EXPECT_EQ(header.biSize, 40u);
            EXPECT_EQ(header.biWidth, static_cast<std::int32_t>(width));
            EXPECT_EQ(header.biHeight, 3);
            EXPECT_EQ(header.biPlanes, 1);
            EXPECT_EQ(header.biBitCount, c.bits) << c.format;
            EXPECT_EQ(header.biCompression, c.compression) << c.format;
            // A DIB row is padded to four bytes. Format 88 at width 9 has 27 bytes, (27 + 3) / 4 *
            // 4 = 28, and three rows make 84; at width 8 the 24 bytes need no padding.
            EXPECT_EQ(header.biSizeImage, (c.dibPixel * width + 3) / 4 * 4 * 3) << c.format << " " << width;
            EXPECT_EQ(header.biXPelsPerMeter, 77);
        }
    }
    // The first character goes into the lowest byte, so the hexadecimal value reads from right to
    // left: 59 'Y', 55 'U', 59 'Y', 32 '2'.
    EXPECT_EQ(Media::makeFourCc('Y', 'U', 'Y', '2'), 0x32595559u);
    BitmapInfoHeader header;
    // Format 28 has no DIB form, so the header cannot be filled and the call throws.
    EXPECT_THROW(ImageBuffer::getBitmapInfoHeader(header, 28, 1, 1), std::runtime_error);
}

TEST(ImageBufferTest, DibPairsPlaceRowsAndRoundTrip)
{
    for (const DibCase& c : kCases) {
        // 8 and 9 pixel by pixel; 40 and 43 through the vector loops and their tails.
        for (std::uint32_t width : {8u, 9u, 40u, 43u}) {
            const std::uint32_t height = 3;
            BitmapInfoHeader header;
            ImageBuffer::getBitmapInfoHeader(header, c.format, width, height);
            const std::uint32_t rowBytes = (c.dibPixel * width + 3) / 4 * 4;
            // The row padding stays zero here, so comparing the whole vectors after the way back
            // also demands that convertTo writes zeros into the padding.
            std::vector<std::uint8_t> dib(header.biSizeImage, 0);
            for (std::uint32_t r = 0; r < height; ++r) {
                for (std::uint32_t b = 0; b < c.dibPixel * width; ++b) {
                    // The values wrap at 256. Steps of 13 per byte and 97 per row make neighbours
                    // differ (row 0 starts 1, 14, 27 and row 1 starts 98), so a shifted byte or
                    // swapped row is noticed.
                    dib[r * rowBytes + b] = static_cast<std::uint8_t>(1 + r * 97 + b * 13);
                }
            }
            ImageBuffer image(c.format, width, height, 0);
            // Without this fill, the zero check of the extra bytes could pass on memory that
            // happened to be zero already.
            std::memset(image.pixels.data, 0xEE, image.pixels.size);
            image.convertFrom(header, dib.data());
            // Each buffer pixel from the DIB row it belongs to, extra bytes zero.
            for (std::uint32_t y = 0; y < height; ++y) {
                // With three rows, buffer row 0 of a bottom-up format comes from DIB row 2, and
                // row 1 from row 1.
                const std::uint32_t r = c.bottomUp ? height - 1 - y : y;
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint8_t* got = image.pixels.data + y * image.pitch + x * c.bufferPixel;
                    const std::uint8_t* want = dib.data() + r * rowBytes + x * c.dibPixel;
                    ASSERT_EQ(std::memcmp(got, want, c.dibPixel), 0) << c.format << " w" << width << " " << x << ","
                                                                     << y;
                    for (std::uint32_t extra = c.dibPixel; extra < c.bufferPixel; ++extra) {
                        ASSERT_EQ(got[extra], 0) << c.format;
                    }
                }
            }
            std::vector<std::uint8_t> back(header.biSizeImage, 0xCD);
            image.convertTo(header, back.data());
            EXPECT_EQ(back, dib) << c.format << " w" << width;
        }
    }
}

TEST(ImageBufferTest, WrongPairLogsAndZeroes)
{
    BitmapInfoHeader header;
    ImageBuffer::getBitmapInfoHeader(header, 107, 4, 2);
    // The header describes format 107 while the buffer holds format 88; the sizes agree, so the
    // formats alone make the pair wrong.
    ImageBuffer image(88, 4, 2, 0);
    std::memset(image.pixels.data, 0x55, image.pixels.size);
    std::vector<std::uint8_t> dib(header.biSizeImage, 9);
    LogCapture log;
    image.convertFrom(header, dib.data());
    const auto lines = log.texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WARN|Media::ImageBuffer::convertFrom|can not convert DIB image data. bit=16 fcc=32595559");
    // Runs over the full pixel memory, so the padding between the 16 bytes of a row and its pitch
    // has to be zeroed too.
    for (std::uint32_t i = 0; i < image.pixels.size; ++i) {
        ASSERT_EQ(image.pixels.data[i], 0);
    }
    // The reverse writes nothing at all.
    std::vector<std::uint8_t> out(header.biSizeImage, 7);
    image.convertTo(header, out.data());
    EXPECT_EQ(out, std::vector<std::uint8_t>(header.biSizeImage, 7));
}

TEST(ImageBufferTest, PackYuy2KeepsEvenChromaAndRepeatsTheLastLuma)
{
    // Y, U, V, x per pixel; the source row ends right after the last pixel.
    for (std::uint32_t width : {3u, 8u, 9u, 33u}) {
        const std::uint32_t height = 2;
        const std::uint32_t sourcePitch = width * 4;
        std::vector<std::uint8_t> source(sourcePitch * height);
        for (std::size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        // Exactly the rows, so that reading past them would be caught by the sanitizers.
        std::vector<std::uint8_t> exact(source);
        ImageBuffer image(107, width, height, 0);
        image.packYuy2(exact.data(), width, height, sourcePitch);
        for (std::uint32_t y = 0; y < height; ++y) {
            // YUY2 stores two pixels in four bytes: first luma, U, second luma, V. U and V come
            // from the even pixel. At width 3 the step x = 2 has no right neighbour, so p1 falls
            // back to p0 and its luma appears twice.
            for (std::uint32_t x = 0; x < width; x += 2) {
                const std::uint8_t* p0 = source.data() + y * sourcePitch + x * 4;
                const std::uint8_t* p1 = x + 1 < width ? p0 + 4 : p0;
                const std::uint8_t* got = image.pixels.data + y * image.pitch + x * 2;
                EXPECT_EQ(got[0], p0[0]);
                EXPECT_EQ(got[1], p0[1]);
                EXPECT_EQ(got[2], p1[0]);
                EXPECT_EQ(got[3], p0[2]) << width << " " << x;
            }
        }
    }
}

TEST(ImageBufferTest, BmpOfImageMagickEqualsItsBgrBytes)
{
    const std::string bmp = tempPath("fixture.bmp");
    const std::string bgr = tempPath("fixture.bgr");
    // The same picture is written twice: as a BMP with padded rows (21 bytes go up to 24) and as
    // bare BGR bytes without header or padding, which serve as the expected result.
    const std::string make = "convert -size 7x5 -seed 4 plasma:fractal -depth 8 -type TrueColor BMP3:" + bmp
                             + " && convert " + bmp + " -depth 8 bgr:" + bgr;
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::vector<std::uint8_t> file = readFile(bmp);
    const std::vector<std::uint8_t> expected = readFile(bgr);
    ASSERT_GE(file.size(), 54u);
    BitmapInfoHeader header;
    // A BMP file starts with a 14-byte file header, and the info header follows it. The four bytes
    // at offset 10 give the position of the pixel data. Copying with memcpy avoids reading through
    // misaligned pointers.
    std::memcpy(&header, file.data() + 14, sizeof header);
    std::uint32_t offset = 0;
    std::memcpy(&offset, file.data() + 10, 4);
    ASSERT_EQ(header.biBitCount, 24);
    ASSERT_EQ(header.biWidth, 7);
    ASSERT_EQ(header.biHeight, 5);
    ASSERT_EQ(expected.size(), 7u * 5 * 3);
    ImageBuffer image(88, 7, 5, 0);
    image.convertFrom(header, file.data() + offset);
    for (std::uint32_t y = 0; y < 5; ++y) {
        for (std::uint32_t x = 0; x < 7; ++x) {
            const std::uint8_t* got = image.pixels.data + y * image.pitch + x * 4;
            const std::uint8_t* want = expected.data() + (y * 7 + x) * 3;
            ASSERT_EQ(got[0], want[0]) << x << "," << y;
            ASSERT_EQ(got[1], want[1]);
            ASSERT_EQ(got[2], want[2]);
            ASSERT_EQ(got[3], 0);
        }
    }
}

TEST(ImageBufferTest, SizesPastThirtyTwoBitsAreFiguredInSixtyFour)
{
    struct SizeCase {
        std::uint32_t format;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t pitch;
        std::uint64_t bytes;
    };
    const SizeCase cases[] = {
        {10, 16384, 16384, 0, std::uint64_t(1) << 31},         // eight bytes a pixel at the largest sides
        {28, 16384, 32769, 0, std::uint64_t(65536) * 32769},   // past 2^31
        {11, 20000, 20000, 0, std::uint64_t(160000) * 20000},  // past 2^31, below 2^32
        {28, 0x40000000u, 1, 0, std::uint64_t(1) << 32},       // the pitch alone passes 32 bits
        {87, 0xFFFFFFFFu, 3, 0, (std::uint64_t(1) << 34) * 3},
        {41, 7, 5, 4096, 4096 * 5},  // an explicit pitch serves a format without a default
        {107, 17, 2, 0, 128},
        {88, 9, 0, 0, 0},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(ImageBuffer::getImageSize(c.format, c.width, c.height, c.pitch), c.bytes)
            << c.format << " " << c.width << " x " << c.height;
    }
    // Format 41 has no default pitch, so pitch 0 throws, while the explicit 4096 in the table
    // above works.
    EXPECT_THROW(ImageBuffer::getImageSize(41, 7, 5, 0), std::runtime_error);

    // A buffer counts its bytes in 32 bits: a larger one fails as an allocation does,
    // before anything changes.
    struct Refused {
        std::uint32_t format;
        std::uint32_t width;
        std::uint32_t height;
        const char* place;
    };
    // Each entry needs at least 2^32 bytes. The first two reach it in one row (0x40000000 * 4 and
    // 0x20000000 * 8) and fail in the pitch; the others have a valid pitch and fail on the
    // product, for example 262144 * 16385.
    const Refused refused[] = {
        {28, 0x40000000u, 1, "Media::ImageBuffer::getDefaultPitchSize"},
        {10, 0x20000000u, 1, "Media::ImageBuffer::getDefaultPitchSize"},
        {10, 16384, 32768, "Media::ImageBuffer::resize"},
        {28, 65536, 16385, "Media::ImageBuffer::resize"},
    };
    for (const Refused& r : refused) {
        ImageBuffer image(r.format, 3, 2, 0);
        const std::string error = TestSupport::messageOf([&] { image.resize(r.width, r.height, 0); });
        EXPECT_NE(error.find(r.place), std::string::npos) << error;
        EXPECT_NE(error.find("Cannot allocate memory"), std::string::npos) << error;
        // The old 3 x 2 picture must survive the refused resize: rows of 12 or 24 bytes, both at
        // pitch 32, two rows, 64 bytes.
        EXPECT_EQ(image.width, 3u);
        EXPECT_EQ(image.height, 2u);
        EXPECT_EQ(image.pitch, 32u);
        EXPECT_EQ(image.pixels.size, 64u);
        EXPECT_ANY_THROW(ImageBuffer(r.format, r.width, r.height, 0)) << r.width << " x " << r.height;
    }
    BitmapInfoHeader header;
    ImageBuffer::getBitmapInfoHeader(header, 10, 16384, 16384);
    EXPECT_EQ(header.biSizeImage, 1u << 31);
    // One row is 0x10000000 * 8 = 2^31 bytes and still fits; two rows make 2^32, which the 32-bit
    // biSizeImage cannot hold.
    const std::string error =
        TestSupport::messageOf([&] { ImageBuffer::getBitmapInfoHeader(header, 10, 0x10000000u, 2); });
    EXPECT_NE(error.find("Media::ImageBuffer::getBitmapInfoHeader"), std::string::npos) << error;
}

}  // namespace
