/*
 * Runs the image reader, writer and in-memory decoder over good, cut and oversized pictures and
 * compares codes, sizes and pixels. Helpers build BMP and GIF bytes field by field, load corpus
 * files or leave the work to ImageMagick's convert; the file then goes through readSize, whose
 * sides the caller needs to size the buffer for readRgba. Cases with extreme sides run in a child
 * process with limited address space and report by exit status. The reference for good pictures is
 * Qt's own whole-image decode.
 */
#include "platform/image/ImageFile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"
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

std::string writeBytes(const std::string& name, const std::string& bytes)
{
    const std::string path = tempPath(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any reader opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string le(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        // Shifting binds tighter than the mask, so each turn takes one byte, lowest first:
        // 16000000 is 0x00F42400 and becomes 00 24 F4 00. With more than 4 bytes the shift would
        // exceed the 32-bit type.
        text += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return text;
}

// A BMP with a 40-byte header, `extra` bytes (palette) after it and then `data` bytes of rows.
std::string bmp(std::int32_t width, std::int32_t height, int bits, const std::string& extra, std::size_t data,
                std::uint32_t compression = 0)
{
    std::string rows(data, '\0');
    for (std::size_t i = 0; i < data; ++i) {
        // Neighbouring bytes differ by 7 and the pattern repeats only after 256 bytes, so pixels
        // or rows put in the wrong place show up in a comparison.
        rows[i] = static_cast<char>(i * 7 + 1);
    }
    // 14 bytes of file header and 40 of information header come first; with an 8-byte palette the
    // rows start at 62.
    const auto offset = 54 + static_cast<std::uint32_t>(extra.size());
    // The size field counts the bytes really present, whatever the sides claim. A negative height
    // goes in as two's complement, -64 as C0 FF FF FF, and means rows stored top down. Palette
    // entries take 4 bytes, so 1024 extra bytes are announced as 256 colours.
    return "BM" + le(offset + static_cast<std::uint32_t>(data), 4) + le(0, 4) + le(offset, 4) + le(40, 4)
           + le(static_cast<std::uint32_t>(width), 4) + le(static_cast<std::uint32_t>(height), 4) + le(1, 2)
           + le(bits, 2) + le(compression, 4) + le(0, 4) + le(0, 4) + le(0, 4)
           + le(static_cast<std::uint32_t>(extra.size() / 4), 4) + le(0, 4) + extra + rows;
}

// A GIF of a `screenWidth` x `screenHeight` logical screen, two colours, and one
// frame of `width` x `height` at its corner.
std::string gif(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t width, std::uint32_t height)
{
    // Literals with zero bytes need their length given, or the string would end at the first zero.
    // The result is 35 bytes for any sides, so a large screen or frame is pure claim.
    std::string bytes = "GIF89a" + le(screenWidth, 2) + le(screenHeight, 2) + std::string("\x80\0\0", 3)
                        + std::string("\0\0\0\xFF\xFF\xFF", 6) + "," + le(0, 4) + le(width, 2) + le(height, 2)
                        + std::string("\0\x02", 2);
    // 3-bit codes: clear, colour 0, end; enough for a frame of one pixel.
    bytes += std::string("\x02\x44\x01\0;", 5);
    return bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the body in a child process whose address space may grow by 256 MB only,
// far below what decoding a claimed picture would take; its exit status is the result.
int runLimited(const std::function<int()>& body)
{
    // Whatever the body changes in memory stays in the child, so it has to return a number and
    // cannot report through the test macros.
    return TestSupport::runChildWithAddressSpace(std::uint64_t(256) << 20, body);
}

// What Qt made of a file before the decoder wrote into the caller's memory: the whole
// picture converted at once.
QImage wholePicture(const std::string& path, QImage::Format format)
{
    QImageReader reader(QString::fromStdString(path));
    // Orientation stored in a file is not applied, so sides and rows stay as stored. A failed read
    // leaves a null image, which the conversion passes on.
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(format);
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
    // Each row takes 8 bytes of a 40-byte pitch. The first source pixel is B 1, G 2, R 3 and comes
    // back as 3, 2, 1, with alpha 255 in place of the 99; byte 44 is the red of pixel (1, 1).
    ASSERT_GE(readRgba(path, rgba.data(), 2, 2, 40), 0);
    EXPECT_EQ(rgba[0], 3);
    EXPECT_EQ(rgba[2], 1);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(rgba[40 + 4], 12);
    EXPECT_EQ(rgba[8], 0xEE);  // past the row: untouched
    // The sides passed in must be those of the file; 3 for a width of 2 is refused, not scaled or
    // cropped.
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
    // The vector is decoded just below, so this failed lookup has to leave the bytes of picture
    // 133 in it.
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

struct HostileCase {
    const char* name;
    std::string bytes;
    HResult expected;
};

// Two kinds of refusal are told apart. A side above 16384 gives kSizeOutOfRange, even when all
// rows are present; sides within the bound but with far too little data, or header fields that do
// not fit together, give kBadImage.
TEST(ImageFileTest, HostileHeadersAreRefusedBeforeAnyPixelMemory)
{
    const std::string twoColours("\0\0\0\0\xFF\xFF\xFF\0", 8);
    const std::string source = std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".";
    // half.bmp needs 64 rows of 192 bytes, 12288 in all, and has 6143, one short of half.
    // short.pgm is cut the same way: samples up to 65535 take two bytes, so 20000 are needed and
    // 9999 present. BMP rows are padded to 4 bytes, hence 4 per one-pixel row in tall.bmp.
    const HostileCase cases[] = {
        // 62 bytes standing for 16 x 16,000,000 pixels.
        {"bomb.bmp", bmp(16, 16000000, 1, twoColours, 0), kSizeOutOfRange},
        {"wide.bmp", bmp(16385, 1, 24, "", 16385 * 3 + 1), kSizeOutOfRange},
        {"tall.bmp", bmp(1, 16385, 24, "", 4 * 16385), kSizeOutOfRange},
        {"topdown.bmp", bmp(1, -16385, 24, "", 4 * 16385), kSizeOutOfRange},
        {"tall.ppm", "P6\n16 16385\n255\n", kSizeOutOfRange},
        // Within the bounds, but the rows are not there.
        {"empty.bmp", bmp(16384, 16384, 32, "", 0), kBadImage},
        {"half.bmp", bmp(64, 64, 24, "", 64 * 192 / 2 - 1), kBadImage},
        {"lowbits.bmp", bmp(4096, 4096, 1, twoColours, 100), kBadImage},
        {"fields.bmp", bmp(4096, 4096, 16, std::string(12, '\x1F'), 100, 3), kBadImage},
        {"short.ppm", "P6\n100 100\n255\n" + std::string(10, 'x'), kBadImage},
        {"short.pgm", "P5 # grey\n100 100 65535\n" + std::string(100 * 100 - 1, 'x'), kBadImage},
        {"short.pbm", "P4\n# bits\n4096 4096\n" + std::string(64, 'x'), kBadImage},
        {"corpus-bomb.bmp", readFile(source + "/fuzz/corpus/image/bomb-header.bmp"), kSizeOutOfRange},
        {"corpus-cut.bmp", readFile(source + "/fuzz/corpus/image/truncated.bmp"), kBadImage},
        // 27 bytes, an information header of size 0 cut short: decoded, it took 538 MB.
        {"corpus-cut-info.bmp", readFile(source + "/fuzz/corpus/image/cut-info-header.bmp"), kBadImage},
        {"corpus-odd-fields.bmp", readFile(source + "/fuzz/corpus/image/odd-fields.bmp"), kBadImage},
        {"odd-bits.bmp", bmp(64, 64, 7, "", 64 * 64), kBadImage},
        {"odd-compression.bmp", bmp(64, 64, 24, "", 64 * 192, 9), kBadImage},
        {"corpus-rle-top-down.bmp", readFile(source + "/fuzz/corpus/image/rle-top-down.bmp"), kBadImage},
        {"corpus-gif-screen-bomb.gif", readFile(source + "/fuzz/corpus/image/gif-screen-bomb.gif"), kBadImage},
        // A frame of no width on a screen of 11308 x 11269: the decoder's canvas took 510 MB.
        {"corpus-gif-empty-width.gif", readFile(source + "/fuzz/corpus/image/gif-empty-width.gif"), kBadImage},
        {"gif-small-frame.gif", gif(8192, 8192, 1, 1), kBadImage},
        // Below the size other formats decode whatever their file's size, but LZW codes
        // stand for a few thousand pixels at most: 25 bytes are no 11308 x 1350 GIF.
        {"corpus-gif-screen-below-free.gif", readFile(source + "/fuzz/corpus/image/gif-screen-below-free.gif"),
         kBadImage},
        {"gif-full-frame.gif", gif(4096, 4000, 4096, 4000), kBadImage},
        {"rle-top-down.bmp", bmp(64, -64, 8, std::string(1024, '\x10'), 64 * 64, 1), kBadImage},
    };
    EXPECT_EQ(cases[0].bytes.size(), 62u);
    // Index 12 is corpus-bomb.bmp, so a case inserted before it moves the number. The comparison
    // also fails if the corpus was not found, because readFile then returns an empty string.
    EXPECT_EQ(cases[0].bytes, cases[12].bytes);
    for (const HostileCase& c : cases) {
        const std::string path = writeBytes(c.name, c.bytes);
        const int code = runLimited([&] {
            std::uint32_t width = 0, height = 0;
            const HResult sized = readSize(path, width, height);
            // Refused before the size is compared, so no pixel is written through null.
            const HResult read = readRgba(path, nullptr, 16, 16000000, 64);
            std::vector<std::uint8_t> pixels;
            // The same bytes from memory, with no file name to go by, must meet the same checks as
            // the file.
            const HResult decoded = decodePremultipliedBgra(c.bytes.data(), c.bytes.size(), pixels, width, height);
            if (sized == c.expected && read == c.expected && decoded == c.expected && pixels.empty()) {
                return 0;
            }
            // The child prints its codes itself, since the parent sees no more than the exit
            // status.
            std::fprintf(stderr, "%s: %08X %08X %08X\n", c.name, static_cast<unsigned>(sized),
                         static_cast<unsigned>(read), static_cast<unsigned>(decoded));
            return 1;
        });
        EXPECT_EQ(code, 0) << c.name;
    }
}

TEST(ImageFileTest, TheLargestSidesStillDecode)
{
    struct Edge {
        const char* name;
        std::string bytes;
        std::uint32_t width;
        std::uint32_t height;
    };
    const Edge cases[] = {
        {"edge-wide.bmp", bmp(16384, 1, 24, "", 16384 * 3), 16384, 1},
        {"edge-tall.bmp", bmp(1, 16384, 24, "", 4 * 16384), 1, 16384},
        {"edge.ppm", "P6\n16384 1\n255\n" + std::string(16384 * 3, '\x40'), 16384, 1},
    };
    for (const Edge& c : cases) {
        const std::string path = writeBytes(c.name, c.bytes);
        // Decoded in the parent before the child starts, so the reference does not fall under the
        // address limit.
        const QImage expected = wholePicture(path, QImage::Format_RGBA8888);
        const int code = runLimited([&] {
            std::uint32_t width = 0, height = 0;
            if (readSize(path, width, height) != Platform::Os::kOk || width != c.width || height != c.height) {
                return 1;
            }
            std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
            if (readRgba(path, rgba.data(), width, height, width * 4) != Platform::Os::kOk) {
                return 2;
            }
            for (std::uint32_t y = 0; y < height; ++y) {
                if (std::memcmp(rgba.data() + std::size_t(y) * width * 4, expected.constScanLine(static_cast<int>(y)),
                                std::size_t(width) * 4)
                    != 0) {
                    return 3;
                }
            }
            return 0;
        });
        EXPECT_EQ(code, 0) << c.name;
    }
}

TEST(ImageFileTest, ASlightlyCutBmpShowsItsRowsAndBlackForTheRest)
{
    // 8 x 4 pixels of 24 bits: rows of 24 bytes stored bottom up; three of four are there.
    const std::string bytes = bmp(8, 4, 24, "", 3 * 24);
    const std::string path = writeBytes("cut.bmp", bytes);
    std::uint32_t width = 0, height = 0;
    // Three of four rows are enough for a normal success code, whereas half.bmp above, just under
    // half full, is refused.
    ASSERT_EQ(readSize(path, width, height), Platform::Os::kOk);
    std::vector<std::uint8_t> rgba(4 * 40, 0xEE);
    ASSERT_EQ(readRgba(path, rgba.data(), 8, 4, 40), Platform::Os::kOk);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const std::uint8_t* p = rgba.data() + y * 40 + x * 4;
            if (y == 0) {
                // The missing top row is black, not what the memory held.
                EXPECT_EQ(p[0] | p[1] | p[2], 0) << x;
            } else {
                // Picture row 3 is first in the file: y 3, x 0 gives 54, and y 1, x 2 gives 54 +
                // 48 + 6 = 108. Each pixel is stored B, G, R, so red is two bytes after blue.
                const std::size_t at = 54 + (3 - y) * 24 + x * 3;
                EXPECT_EQ(p[0], static_cast<std::uint8_t>(bytes[at + 2])) << x << " " << y;
                EXPECT_EQ(p[2], static_cast<std::uint8_t>(bytes[at])) << x << " " << y;
            }
            // Alpha is full on the missing row as well, so it shows as black and not as a hole.
            EXPECT_EQ(p[3], 255);
        }
        EXPECT_EQ(rgba[y * 40 + 32], 0xEE);  // past the row: untouched
    }
}

TEST(ImageFileTest, RowsADecoderLeavesUnwrittenAreBlackWhateverTheBufferHeld)
{
    // A header whose data extent is not measured (run-length rows cut short); the
    // decoder stops early. Two buffers of different contents must read the same.
    const std::string source = std::getenv("QV_SOURCE_DIR") ? std::getenv("QV_SOURCE_DIR") : ".";
    const std::string path = writeBytes("unknown.bmp", readFile(source + "/fuzz/corpus/image/rle-cut.bmp"));
    std::uint32_t width = 0, height = 0;
    ASSERT_EQ(readSize(path, width, height), Platform::Os::kOk);
    // No padding here: bytes past a row stay untouched, so with a wider pitch the two buffers
    // would differ even after a correct decode.
    const std::uint32_t pitch = width * 4;
    std::vector<std::uint8_t> first(std::size_t(pitch) * height, 0xEE);
    std::vector<std::uint8_t> second(first.size(), 0x11);
    ASSERT_EQ(readRgba(path, first.data(), width, height, pitch), Platform::Os::kOk);
    ASSERT_EQ(readRgba(path, second.data(), width, height, pitch), Platform::Os::kOk);
    EXPECT_TRUE(first == second);
}

// The bound on compressed files refuses only what no coder makes: real pictures of
// one colour, far above the size decoded freely, still load.
TEST(ImageFileTest, LargeOneColourPicturesFromSmallFilesStillLoad)
{
    for (const char* make : {"-size 8192x4096 xc:black -type Palette PNG8:", "-size 8192x4096 xc:black GIF:"}) {
        // The name has no extension and serves both formats in turn, so the reader has to tell the
        // format from the content.
        const std::string path = writeBytes("one-colour", "");
        // The format prefix that ends each entry must touch the path, as in GIF:/tmp/one-colour.
        // The path reaches the shell unquoted, so it may hold no spaces.
        const std::string command = std::string("convert ") + make + path;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::uint32_t width = 0, height = 0;
        // 33,554,432 pixels, more than the 4096 x 4000 GIF refused above at 35 bytes: what counts
        // is the data behind the claim. Asking for the size is enough, as readSize already gives
        // that refusal.
        EXPECT_EQ(readSize(path, width, height), Platform::Os::kOk) << make;
        EXPECT_EQ(width, 8192u);
        EXPECT_EQ(height, 4096u);
    }
}

TEST(ImageFileTest, DecodedPixelsEqualTheWholePictureConversion)
{
    struct Kind {
        const char* file;
        const char* make;
    };
    // Fixed seeds keep the pictures repeatable. Seven pixels of 3 bytes make 21, padded to 24 in a
    // 24-bit BMP, so row padding is exercised too. frames.gif has a second, blue frame; the
    // reference reads only the first, and the decoder must do the same.
    const Kind kinds[] = {
        {"rgb.png", "-size 7x5 -seed 3 plasma:fractal -alpha off PNG24:"},
        {"rgba.png", "-size 7x5 -seed 4 plasma:fractal -alpha set -channel A -evaluate set 40% +channel PNG32:"},
        {"palette.png", "-size 7x5 -seed 5 plasma:fractal -colors 5 PNG8:"},
        {"deep.png", "-size 7x5 -seed 6 plasma:fractal -depth 16 PNG48:"},
        {"grey.png", "-size 7x5 -seed 7 plasma:fractal -colorspace gray -depth 8 PNG:"},
        {"frames.gif", "-size 7x5 -seed 8 plasma:fractal xc:blue GIF:"},
        {"photo.jpg", "-size 7x5 -seed 9 plasma:fractal JPEG:"},
        {"rgb.bmp", "-size 7x5 -seed 10 plasma:fractal BMP3:"},
        {"alpha.bmp", "-size 7x5 -seed 11 plasma:fractal -alpha set -channel A -evaluate set 60% +channel BMP:"},
        {"mono.bmp", "-size 7x5 -seed 12 plasma:fractal -monochrome BMP3:"},
        {"indexed.bmp", "-size 7x5 -seed 13 plasma:fractal -colors 6 -type palette BMP3:"},
        {"rgb.ppm", "-size 7x5 -seed 14 plasma:fractal PPM:"},
        {"grey.pgm", "-size 7x5 -seed 15 plasma:fractal PGM:"},
        {"bits.pbm", "-size 7x5 -seed 16 plasma:fractal PBM:"},
    };
    for (const Kind& k : kinds) {
        const std::string path = tempPath(k.file);
        const std::string command = std::string("convert ") + k.make + path;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const QImage expected = wholePicture(path, QImage::Format_RGBA8888);
        ASSERT_FALSE(expected.isNull()) << k.file;
        std::uint32_t width = 0, height = 0;
        ASSERT_EQ(readSize(path, width, height), Platform::Os::kOk) << k.file;
        ASSERT_EQ(width, 7u);
        ASSERT_EQ(height, 5u);
        // A pitch wider than the row: the decoder must place rows by it and keep to the row.
        const std::uint32_t pitch = 7 * 4 + 12;
        std::vector<std::uint8_t> rgba(5 * pitch, 0xEE);
        ASSERT_EQ(readRgba(path, rgba.data(), width, height, pitch), Platform::Os::kOk) << k.file;
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(std::memcmp(rgba.data() + y * pitch, expected.constScanLine(y), 7 * 4), 0) << k.file << " " << y;
            EXPECT_EQ(rgba[y * pitch + 28], 0xEE) << k.file;
        }
        // The premultiplied decode of the same bytes.
        const std::string bytes = readFile(path);
        // Here colour is scaled by alpha: 40% alpha is 102, and a channel of 200 becomes 80. On a
        // little-endian machine these words lie in memory as B, G, R, A, the order the decoder
        // writes.
        const QImage premultiplied = wholePicture(path, QImage::Format_ARGB32_Premultiplied);
        std::vector<std::uint8_t> bgra;
        ASSERT_EQ(decodePremultipliedBgra(bytes.data(), bytes.size(), bgra, width, height), Platform::Os::kOk)
            << k.file;
        // Rows are packed, 140 bytes in all, so row y starts at y * 28.
        ASSERT_EQ(bgra.size(), 7u * 5 * 4);
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(std::memcmp(bgra.data() + y * 28, premultiplied.constScanLine(y), 28), 0) << k.file << " " << y;
        }
    }
}

}  // namespace
