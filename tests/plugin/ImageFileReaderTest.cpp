/*
 * Checks the BMP and TGA reader pixel by pixel against ImageMagick, which both writes the sample
 * pictures and decodes them to raw RGBA for comparison. The helpers build pictures through shell
 * commands, then patch header bytes or reorder rows to get forms that are not asked of
 * ImageMagick. One test opens the accepted forms and compares pixels, another expects null for
 * refused ones and hands two of those files to the WIC reader, and the last opens a file through a
 * path variable. The tests need the "convert" command and a temporary folder named by the
 * environment.
 */
#include "plugin/ImageFileReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FileText.h"
#include "core/CacheService.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "media/ImageBuffer.h"
#include "plugin/WindowsImageReader.h"

namespace image_file_reader_test {

namespace {

// Creates the folder on each call, so callers can write into it without a setup step. QV_TEST_TMP
// must be set before the tests run.
std::filesystem::path folder()
{
    const auto path = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "images";
    std::filesystem::create_directories(path);
    return path;
}

// ASSERT_EQ returns from this function alone: a failed command marks the test as failed, but the
// calling helper carries on.
void run(const std::string& command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A 7 x 5 picture of random colours and alpha: odd rows need padding in a BMP,
// and every row and column differs.
const char* kPicture = "-seed 7 -size 7x5 xc:\"rgba(0,0,0,0.5)\" -channel RGBA +noise Random +channel";

// The prefix names the writer when the extension alone does not ("BMP3:").
std::string convertTo(const char* name, const std::string& options, const char* prefix = "")
{
    // The seed in kPicture makes the noise repeatable, so files written by separate calls hold the
    // same picture and differ just by their options.
    const std::string path = (folder() / name).string();
    run(std::string("convert ") + kPicture + " " + options + " " + prefix + path);
    return path;
}

// ImageMagick's reading of the file, as top-down RGBA.
std::string magickRgba(const std::string& path)
{
    // Turned as the file's origin says: ImageMagick tags the rows rather than turning them.
    run("convert " + path + " -auto-orient -depth 8 RGBA:" + path + ".rgba");
    return TestSupport::readText(path + ".rgba");
}

// Compares our BGRA or BGRX picture with RGBA rows; the fourth byte only where the file has alpha.
void expectPixels(const Media::ImageBuffer& image, const std::string& rgba, bool alpha)
{
    // Guards the indexing below, which trusts that the reference holds four bytes for each pixel.
    ASSERT_EQ(rgba.size(), std::size_t(image.width) * image.height * 4);
    int mismatches = 0;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Our rows are pitch bytes apart, which may be more than width * 4; the reference rows
        // follow each other without gaps.
        const auto* row = image.pixels.data + std::size_t(y) * image.pitch;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const auto* ours = row + 4 * x;
            const auto* theirs = reinterpret_cast<const std::uint8_t*>(rgba.data()) + 4 * (y * image.width + x);
            // Red and blue swap places between the two layouts, so byte 0 is held against byte 2
            // and the other way round.
            const bool same = ours[0] == theirs[2] && ours[1] == theirs[1] && ours[2] == theirs[0]
                              && (!alpha || ours[3] == theirs[3]);
            // The first three bad pixels are reported by position; the rest are just counted, so a
            // wholly wrong picture does not flood the log.
            if (!same && ++mismatches < 4) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The reader is destroyed on return, so the file handed back has to go on working without it. A
// refused file comes back as null.
std::shared_ptr<Plugin::InputFile> open(const std::string& path)
{
    Plugin::ImageFileReader reader;
    return reader.createInputFile(std::filesystem::path(path).wstring(), 0);
}

// Overwrites four bytes in little-endian order, as BMP headers store numbers: 16000 (0x3E80)
// becomes 80 3E 00 00. The string must already reach at + 4 bytes.
void put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// The same picture stored top down: the height negated and the rows in reverse order.
std::string topDownCopy(const std::string& bmp, std::uint32_t rowBytes, std::uint32_t height)
{
    // Bytes 10 to 13 of a BMP say where the pixels start. Everything before that is copied as it
    // is, and just the height at byte 22 changes.
    std::uint32_t offset = 0;
    std::memcpy(&offset, bmp.data() + 10, 4);
    std::string copy = bmp.substr(0, offset);
    put32(copy, 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)));
    // Testing before the decrement lets the unsigned counter run from height - 1 down to 0 and
    // stop there. For a height of 5 the rows are copied as 4, 3, 2, 1, 0.
    for (std::uint32_t y = height; y-- > 0;) {
        copy += bmp.substr(offset + std::size_t(y) * rowBytes, rowBytes);
    }
    return copy;
}

// A colour map of `entries` 24-bit entries put in after the identification field.
std::string withColorMap(const std::string& tga, std::uint16_t entries)
{
    // The image type in byte 2 stays as it was, so the pixels are still direct colours and the
    // reader must step over the map. Bytes 5 and 6 hold the entry count, low byte first, and byte
    // 7 the bits per entry.
    std::string copy = tga;
    copy[1] = 1;
    copy[5] = static_cast<char>(entries & 0xFF);
    copy[6] = static_cast<char>(entries >> 8);
    copy[7] = 24;
    // The map follows the 18-byte header and the identification field, whose length is byte 0. The
    // unsigned cast keeps lengths above 127 from turning negative.
    copy.insert(18 + std::size_t(std::uint8_t(tga[0])), std::string(std::size_t(entries) * 3, '\x7F'));
    return copy;
}

// An identification field of `length` bytes.
std::string withId(const std::string& tga, std::uint8_t length)
{
    std::string copy = tga;
    copy[0] = static_cast<char>(length);
    copy.insert(18, std::string(length, 'i'));
    return copy;
}

TEST(ImageFileReaderTest, ReadsWhatImageMagickWroteAndTheCraftedForms)
{
    // Declared first, so it is destroyed after the files and images made below.
    Cache::CacheService buffers;
    const std::string bmp24 = convertTo("rgb.bmp", "-alpha off", "BMP3:");
    const std::string bmp32 = convertTo("rgba.bmp", "-define bmp3:alpha=true", "BMP3:");
    const std::string tgaTop = convertTo("top.tga", "-orient topleft -compress none");
    const std::string tgaBottom = convertTo("bottom.tga", "-orient bottomleft -compress none");
    const std::string tga24 = convertTo("rgb.tga", "-alpha off -orient bottomleft -compress none");
    // Confirms that ImageMagick really wrote the wanted forms: byte 28 of a BMP is its bits per
    // pixel, and bit 0x20 of byte 17 in a TGA marks rows stored from the top.
    ASSERT_EQ(TestSupport::readText(bmp24)[28], 24);
    ASSERT_EQ(TestSupport::readText(bmp32)[28], 32);
    ASSERT_EQ(TestSupport::readText(tgaTop)[17] & 0x20, 0x20);
    ASSERT_EQ(TestSupport::readText(tgaBottom)[17] & 0x20, 0);

    // The crafted files hold the same pixels, so ImageMagick's reading of the originals is the reference.
    const auto write = [](const char* name, const std::string& bytes) {
        TestSupport::writeText(folder() / name, bytes);
        return (folder() / name).string();
    };
    // A 24-bit row takes 7 * 3 = 21 bytes, padded to 24 because BMP rows end on a multiple of
    // four. A 32-bit row takes 28 and needs no padding.
    const std::string bmp24TopDown = write("rgb-top-down.bmp", topDownCopy(TestSupport::readText(bmp24), 24, 5));
    const std::string bmp32TopDown = write("rgba-top-down.bmp", topDownCopy(TestSupport::readText(bmp32), 28, 5));
    const std::string tgaMap = write("map.tga", withColorMap(TestSupport::readText(tgaBottom), 3));
    // With 5 identification bytes and 2 * 3 map bytes the pixels start at 18 + 5 + 6 = 29, so a
    // reader that skips just one of the two fields gets shifted colours.
    const std::string tgaIdMap = write("id-map.tga", withColorMap(withId(TestSupport::readText(tga24), 5), 2));

    // Format 87 has its fourth byte compared as alpha; with 88 that byte is left out of the
    // comparison.
    const struct {
        std::string path;
        std::string reference;
        std::int32_t format;
    } cases[] = {
        {bmp24, bmp24, 88},
        {bmp32, bmp32, 87},
        {bmp24TopDown, bmp24, 88},
        {bmp32TopDown, bmp32, 87},
        {tgaTop, tgaTop, 87},
        {tgaBottom, tgaBottom, 87},
        {tga24, tga24, 88},
        {tgaMap, tgaBottom, 87},
        {tgaIdMap, tga24, 88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto file = open(c.path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->flags, Plugin::InputFile::HasVideo);
        EXPECT_EQ(file->frameCount, 1);
        EXPECT_EQ(file->width, 7);
        EXPECT_EQ(file->height, 5);
        EXPECT_EQ(file->pixelFormat, c.format);
        const auto image = file->readVideo(0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format, std::uint32_t(c.format));
        expectPixels(*image, magickRgba(c.reference), c.format == 87);
        if (c.format == 88 && c.path.ends_with(".tga")) {
            EXPECT_EQ(image->pixels.data[3], 0) << "unused fourth byte";
        }
    }
}

TEST(ImageFileReaderTest, RefusesOtherFormsAndTheWicReaderTakesTheNewerBmpHeader)
{
    Cache::CacheService buffers;
    const std::string v5 = convertTo("v5.bmp", "", "BMP:");
    // Byte 14 starts the size of the BMP information header; 124 is the version 5 header, so the
    // refusal below concerns the header form.
    ASSERT_EQ(TestSupport::readText(v5)[14], 124);
    const std::string rle = convertTo("rle.tga", "-compress rle");
    const std::string palette = convertTo("palette.bmp", "-colors 4 -type palette", "BMP3:");
    const std::string gray = convertTo("gray.tga", "-colorspace gray -type grayscale -compress none");
    const std::string bmp24 = TestSupport::readText(convertTo("base.bmp", "-alpha off", "BMP3:"));
    const auto write = [](const char* name, const std::string& bytes) {
        TestSupport::writeText(folder() / name, bytes);
        return (folder() / name).string();
    };
    // Thirty bytes end in the middle of the headers.
    const std::string cut = write("cut.bmp", bmp24.substr(0, 30));
    std::string huge = bmp24;
    put32(huge, 18, 1u << 20);
    const std::string hugeWidth = write("huge.bmp", huge);
    // Within the side limits, but the rows are not in the file.
    std::string claims = bmp24;
    put32(claims, 18, 16000);
    put32(claims, 22, 16000);
    const std::string claimsMore = write("claims.bmp", claims);
    // Sixty bytes leave 42 after the 18-byte header, while 35 pixels need 105 even at three bytes
    // each.
    const std::string cutTga = write("cut.tga", TestSupport::readText(convertTo("whole.tga", "-compress none")).substr(0, 60));
    // The last entry holds intact BMP bytes under a .png name, so good content alone must not get
    // a file accepted.
    for (const std::string& path : {v5, rle, palette, gray, cut, hugeWidth, claimsMore, cutTga,
                                    (folder() / "missing.bmp").string(),
                                    write("other.png", bmp24)}) {
        EXPECT_EQ(open(path), nullptr) << path;
    }

    Plugin::WindowsImageReader wic;
    const auto file = wic.createInputFile(std::filesystem::path(v5).wstring(), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->pixelFormat, 28);
    const auto image = file->readVideo(0);
    const std::string rgba = magickRgba(v5);
    ASSERT_EQ(rgba.size(), std::size_t(image->width) * image->height * 4);
    // This reader's pixels are in RGBA order, so whole rows can be compared without swapping; the
    // pitch still has to be respected.
    for (std::uint32_t y = 0; y < image->height; ++y) {
        EXPECT_EQ(std::memcmp(image->pixels.data + std::size_t(y) * image->pitch, rgba.data() + y * image->width * 4,
                              image->width * 4),
                  0)
            << "row " << y;
    }
    EXPECT_EQ(wic.createInputFile(std::filesystem::path(rle).wstring(), 0), nullptr);
}

TEST(ImageFileReaderTest, ReadsThroughAPathVariable)
{
    Cache::CacheService buffers;
    // The variables must be set before the path is expanded. Asking for the expanded path spares
    // the test from assuming where the variable points.
    System::FileName::resetVariableList((folder() / "install").wstring());
    const std::wstring data = System::FileName::expandedPath(L"%AppData%");
    std::filesystem::create_directories(data);
    run(std::string("convert ") + kPicture + " -alpha off -compress none " + System::wideToUtf8(data) + "/v.tga");
    Plugin::ImageFileReader reader;
    // ImageMagick was given the expanded path, the reader gets the variable itself, so the file is
    // found only if the reader expands it.
    const auto file = reader.createInputFile(L"%AppData%/v.tga", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readVideo(0)->width, 7u);
}

}  // namespace

}  // namespace image_file_reader_test
