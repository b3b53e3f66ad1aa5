/*
 * Checks how image files are probed, loaded and saved, how embedded pictures are loaded, and how
 * drawing bitmaps are made from buffers. ImageMagick's command line tools serve as the independent
 * side: they make most input pictures and read back what was saved. BMP files at the size limit
 * are assembled byte by byte instead. Cases about memory run in a child process with limited
 * address space, and only its exit status comes back, so their bodies return a code instead of
 * using test assertions. The files written go to one temporary directory shared by the tests, so
 * their names must not clash.
 */
#include "media/ImageService.h"

#include <gtest/gtest.h>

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
#include "MessageOf.h"
#include "core/FileError.h"
#include "media/ImageBuffer.h"
#include "platform/draw/Bitmap.h"

namespace image_service_test {

namespace {

using Media::ImageBuffer;
using Media::ImageService;

// An empty name gives the directory itself with a trailing slash, which the listing in
// FailedSavesLeaveNoFile uses.
std::string tempPath(const std::string& name)
{
    const char* dir = std::getenv("QV_TEST_TMP");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// Returns what the command prints, with the error stream merged in, because compare reports its
// metric there. The exit status is dropped and a failed popen gives an empty string, so a failing
// tool shows only as unexpected text. Lines longer than the array arrive in pieces and are joined
// again.
std::string run(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            text += line;
        }
        pclose(pipe);
    }
    return text;
}

// Holds for formats with four bytes a pixel only. Coordinates are not checked, and the pointer
// lasts no longer than the image's pixel memory.
const std::uint8_t* pixel(const ImageBuffer& image, std::uint32_t x, std::uint32_t y)
{
    return image.pixels.data + y * image.pitch + x * 4;
}

std::vector<std::uint8_t> rgba(const std::uint8_t* p)
{
    return {p[0], p[1], p[2], p[3]};
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the lowest byte first, as BMP fields are stored: le(54, 4) gives 36 00 00 00 in
// hexadecimal. At most four bytes may be asked for, since shifting a 32-bit value by 32 or more is
// undefined.
std::string le(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return text;
}

// A 24-bit BMP of one row of `width` pixels, the bytes of which count up.
std::string bmpRow(std::uint32_t width)
{
    // Rows are padded to four bytes: 16385 pixels take 49155 bytes and become 49156, while 16384
    // pixels take 49152 and need no padding.
    std::string rows((width * 3 + 3) / 4 * 4, '\0');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<char>(i % 251);
    }
    // The 14-byte file header and the 40-byte info header make the 54 at which the pixels start.
    // The 24 zero bytes are the six remaining info fields, among them the compression, where zero
    // means plain pixels.
    return "BM" + le(54 + static_cast<std::uint32_t>(rows.size()), 4) + le(0, 4) + le(54, 4) + le(40, 4)
           + le(width, 4) + le(1, 4) + le(1, 2) + le(24, 2) + std::string(24, '\0') + rows;
}

// Runs the body in a child process whose address space may grow by 256 MB only,
// far below what the claimed pictures would take; its exit status is the result.
int runLimited(const std::function<int()>& body)
{
    return TestSupport::runChildWithAddressSpace(std::uint64_t(256) << 20, body);
}

TEST(ImageServiceTest, PalettePngIsExpandedToStraightRgba)
{
    const std::string png = tempPath("palette.png");
    ASSERT_EQ(std::system(("convert -size 3x2 xc:red -fill blue -draw 'point 1,0' -fill lime -draw 'point 2,1' PNG8:"
                           + png).c_str()),
              0);
    // Guards the fixture: if ImageMagick had written a true colour PNG, the test would pass
    // without any palette being expanded.
    ASSERT_NE(run("identify -format %r " + png).find("Pseudo"), std::string::npos);
    std::uint32_t format = 0, width = 0, height = 0;
    EXPECT_TRUE(ImageService::canLoadFile(png, format, width, height));
    EXPECT_EQ(format, 28u);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    const auto image = ImageService::loadFromFile(png);
    EXPECT_EQ(image->format, 28u);
    // Three pixels of four bytes are 12 bytes, which the default pitch rounds up to 32.
    EXPECT_EQ(image->pitch, 32u);
    EXPECT_EQ(rgba(pixel(*image, 0, 0)), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(pixel(*image, 1, 0)), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(rgba(pixel(*image, 2, 1)), (std::vector<std::uint8_t>{0, 255, 0, 255}));
}

TEST(ImageServiceTest, OtherFileTypesAndFrameZero)
{
    const std::string gif = tempPath("two.gif");
    const std::string jpg = tempPath("grey.jpg");
    const std::string bmp = tempPath("alpha.bmp");
    ASSERT_EQ(std::system(("convert -size 4x3 xc:red xc:blue " + gif).c_str()), 0);
    // The %n escape prints the frame count once for each frame, so only the first character is
    // compared.
    ASSERT_EQ(run("identify -format '%n ' " + gif).substr(0, 1), "2");
    ASSERT_EQ(std::system(("convert -size 5x4 xc:'#808080' " + jpg).c_str()), 0);
    ASSERT_EQ(std::system(("convert -size 2x2 xc:'#20406080' BMP3:" + bmp).c_str()), 0);
    const auto first = ImageService::loadFromFile(gif);
    EXPECT_EQ(first->width, 4u);
    // The first frame is red and the second blue, so red shows that frame zero was taken.
    EXPECT_EQ(rgba(pixel(*first, 3, 2)), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    const auto grey = ImageService::loadFromFile(jpg);
    EXPECT_EQ(grey->width, 5u);
    EXPECT_EQ(grey->height, 4u);
    // JPEG is lossy, so the grey value may be off by a little.
    EXPECT_NEAR(pixel(*grey, 2, 2)[1], 128, 2);
    const auto fromBmp = ImageService::loadFromFile(bmp);
    EXPECT_EQ(fromBmp->format, 28u);
    // A BMP stores blue first. Finding the red value 0x20 in byte 0 shows that the channels were
    // put into RGBA order.
    EXPECT_EQ(pixel(*fromBmp, 1, 1)[0], 0x20);
}

TEST(ImageServiceTest, UnreadableFilesThrowTheDecoderCall)
{
    const std::string text = tempPath("note.png");
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the text is on disk before the decoder opens it.
    std::ofstream(text) << "not a picture\n";
    std::uint32_t format = 0, width = 0, height = 0;
    const std::string error = TestSupport::messageOf([&] { ImageService::canLoadFile(text, format, width, height); });
    EXPECT_NE(error.find("factory->CreateDecoderFromFilename"), std::string::npos) << error;
    EXPECT_NE(error.find("Media::ImageService::canLoadFile"), std::string::npos) << error;
    // A missing file fails in the same decoder call as one with unusable content.
    EXPECT_NE(TestSupport::messageOf([&] { ImageService::loadFromFile(tempPath("missing.png")); })
                  .find("factory->CreateDecoderFromFilename"),
              std::string::npos);
}

TEST(ImageServiceTest, SavedPngMatchesItsSourceAt72Dpi)
{
    const std::string source = tempPath("source.png");
    const std::string ours = tempPath("ours.png");
    ASSERT_EQ(std::system(("convert -size 17x9 -seed 3 plasma:fractal -alpha off PNG24:" + source).c_str()), 0);
    const auto image = ImageService::loadFromFile(source);
    // 32-bit BGR from the straight RGBA.
    ImageBuffer bgr(88, image->width, image->height, 0);
    for (std::uint32_t y = 0; y < image->height; ++y) {
        for (std::uint32_t x = 0; x < image->width; ++x) {
            const std::uint8_t* s = pixel(*image, x, y);
            std::uint8_t* d = bgr.pixels.data + y * bgr.pitch + x * 4;
            // Format 88 keeps blue in the lowest byte and the loaded picture keeps red there, so
            // the outer channels change places.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 0;  // ignored
        }
    }
    ImageService::saveToFile(ours, bgr.pixels.data, bgr.width, bgr.height, bgr.pitch,
                             ImageService::PixelFormat::Bgr32, ImageService::Container::Png, nullptr, nullptr);
    // The AE metric counts differing pixels, so "0" means that the saved file and the source agree
    // in every pixel.
    EXPECT_EQ(run("compare -metric AE " + ours + " " + source + " null:"), "0");
    EXPECT_EQ(run("identify -format '%w %h' " + ours), "17 9");
    // PNG stores the resolution as whole pixels per metre. 72 dpi becomes 2835, which reads back
    // as about 72.01, hence the tolerance.
    EXPECT_NEAR(std::atof(run("identify -units PixelsPerInch -format '%x' " + ours).c_str()), 72.0, 0.1);
}

TEST(ImageServiceTest, PremultipliedSourceIsWrittenStraight)
{
    const std::string ours = tempPath("alpha.png");
    // Premultiplied B, G, R, A: half-transparent blue of full strength.
    const std::uint8_t pixels[8] = {128, 0, 0, 128, 0, 0, 0, 0};
    ImageService::saveToFile(ours, pixels, 2, 1, 8, ImageService::PixelFormat::Pbgra32, ImageService::Container::Png,
                             nullptr, nullptr);
    EXPECT_EQ(run("convert " + ours + " -format '%[pixel:p{0,0}]' info:"), "srgba(0,0,255,0.501961)");
}

TEST(ImageServiceTest, JpegCarriesItsQuality)
{
    const std::string ours = tempPath("ours.jpg");
    ImageBuffer image(88, 16, 8, 0);
    for (std::uint32_t i = 0; i < image.pixels.size; ++i) {
        image.pixels.data[i] = static_cast<std::uint8_t>(i * 5);
    }
    image.saveToJpegFile(ours, 85);
    // JPEG has no quality field; identify estimates %Q from the quantisation tables, so this
    // checks that the 85 reached the encoder.
    EXPECT_EQ(run("identify -format '%m %w %h %Q' " + ours), "JPEG 16 8 85");
    EXPECT_NEAR(std::atof(run("identify -units PixelsPerInch -format '%x' " + ours).c_str()), 72.0, 0.1);
}

TEST(ImageServiceTest, FailedSavesLeaveNoFile)
{
    const std::uint8_t pixels[4] = {};
    const std::string missing = tempPath("no-such-folder/out.png");
    const std::string error = TestSupport::messageOf([&] {
        ImageService::saveToFile(missing, pixels, 1, 1, 4, ImageService::PixelFormat::Bgr32,
                                 ImageService::Container::Png, nullptr, nullptr);
    });
    EXPECT_NE(error.find("stream->InitializeFromFilename"), std::string::npos) << error;
    EXPECT_NE(error.find("Media::ImageService::saveToFile"), std::string::npos) << error;
    // The failed save must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(tempPath("no-such-folder")));
    // A box shows the path and the reason, readable.
    try {
        // The save is repeated because describeError needs the exception itself, while messageOf
        // hands back its text only. The expected text has three parts separated by blank lines:
        // that the file could not be written, the path, and the reason, no such file or directory.
        ImageService::saveToFile(missing, pixels, 1, 1, 4, ImageService::PixelFormat::Bgr32,
                                 ImageService::Container::Png, nullptr, nullptr);
        ADD_FAILURE() << "no error raised";
    } catch (const std::exception& raised) {
        EXPECT_EQ(System::describeError(raised), L"ファイルに書き込めませんでした\n\n"
                                                     + std::filesystem::path(missing).wstring()
                                                     + L"\n\nそのようなファイルやディレクトリはありません");
    }
    // An image the encoder refuses fails after the file was opened; nothing stays.
    const std::string empty = tempPath("empty.png");
    EXPECT_NE(TestSupport::messageOf([&] {
                  // The sides are 0 x 0, which is refused only when the pixels are written. By
                  // then the stream has created the file, so the save has to remove it again.
                  ImageService::saveToFile(empty, pixels, 0, 0, 4, ImageService::PixelFormat::Bgr32,
                                           ImageService::Container::Png, nullptr, nullptr);
              }).find("frame->WriteSource"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(empty));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tempPath(""))) {
        left.push_back(entry.path().filename().string());
    }
    // Searching for the name as a part also catches leftovers whose names were derived from it,
    // such as a temporary file with a suffix.
    for (const auto& name : left) {
        EXPECT_EQ(name.find("empty.png"), std::string::npos) << name;
    }
}

TEST(ImageServiceTest, EmbeddedPicturesLoadById)
{
    // The ids have gaps: 135 is absent and serves further down as the id that cannot be found.
    const int ids[] = {133, 134, 136, 137, 138, 141, 142, 144, 145, 147, 148, 149,
                       150, 151, 152, 153, 154, 155, 156, 157, 159, 160, 162, 163};
    for (const int id : ids) {
        const auto image = ImageService::loadResourcePixels(id);
        EXPECT_EQ(image->width, 32u) << id;
        EXPECT_EQ(image->height, 32u) << id;
        EXPECT_EQ(image->format, 87u);
        // Something is drawn, and premultiplied colour never exceeds its alpha.
        std::uint32_t opaque = 0;
        for (std::uint32_t y = 0; y < 32; ++y) {
            for (std::uint32_t x = 0; x < 32; ++x) {
                const std::uint8_t* p = pixel(*image, x, y);
                opaque += p[3] != 0 ? 1 : 0;
                ASSERT_LE(p[0], p[3]);
                ASSERT_LE(p[2], p[3]);
            }
        }
        // The count takes in each pixel with nonzero alpha, so partly transparent ones count as
        // drawn; more than 20 of the 1024 are needed.
        EXPECT_GT(opaque, 20u) << id;
    }
    // As drawing bitmaps: the same premultiplied pixels.
    const auto pixels = ImageService::loadResourcePixels(160);
    const auto bitmap = ImageService::loadFromResource(160);
    ASSERT_EQ(bitmap->getWidth(), 32);
    for (std::uint32_t i = 0; i < 32 * 32; ++i) {
        const std::uint8_t* p = pixel(*pixels, i % 32, i / 32);
        // Bytes in memory run B, G, R, A, while getPixel gives alpha in the top byte. The casts
        // come before the shifts because a promoted int would overflow when a large alpha is
        // shifted by 24.
        const std::uint32_t argb
            = std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        ASSERT_EQ(bitmap->getPixel(static_cast<int>(i % 32), static_cast<int>(i / 32)), argb) << i;
    }
    // The message names loadFromResource as the place although loadResourcePixels was called.
    const std::string error = TestSupport::messageOf([] { ImageService::loadResourcePixels(135); });
    EXPECT_NE(error.find("FindResource"), std::string::npos) << error;
    EXPECT_NE(error.find("Media::ImageService::loadFromResource"), std::string::npos) << error;
}

TEST(ImageServiceTest, RenderTargetBitmapsOfRgbaBuffers)
{
    ImageBuffer image(28, 2, 1, 0);
    const std::uint8_t rgba[8] = {100, 50, 25, 128, 10, 20, 30, 0};
    std::memcpy(image.pixels.data, rgba, sizeof rgba);
    const auto premultiplied = image.createRenderTargetBitmap(ImageBuffer::AlphaMode::Premultiplied);
    // The colour is taken over unchanged: alpha 128 is 0x80, and 100, 50, 25 are 0x64, 0x32, 0x19.
    // Multiplying by alpha here would halve them.
    EXPECT_EQ(premultiplied->getPixel(0, 0), 0x80643219u);
    // Taken as they are, as premultiplied data.
    EXPECT_EQ(premultiplied->getPixel(1, 0), 0x000A141Eu);
    const auto opaque = image.createRenderTargetBitmap(ImageBuffer::AlphaMode::Ignore);
    // With alpha ignored, both pixels become opaque and keep their colour, even the second one
    // whose stored alpha is 0.
    EXPECT_EQ(opaque->getPixel(0, 0), 0xFF643219u);
    EXPECT_EQ(opaque->getPixel(1, 0), 0xFF0A141Eu);
    // Only the buffer's format differs here, and the call answers with the invalid argument code.
    ImageBuffer other(87, 2, 1, 0);
    const std::string error =
        TestSupport::messageOf([&] { other.createRenderTargetBitmap(ImageBuffer::AlphaMode::Ignore); });
    EXPECT_NE(error.find("target->CreateBitmap"), std::string::npos) << error;
    EXPECT_NE(error.find("HRESULT: 0x80070057"), std::string::npos) << error;
    // Short of memory the failure says so, not that the pixels were wrong.
    EXPECT_EQ(TestSupport::runChildWithAddressSpace(std::uint64_t(192) << 20, [] {
                  // The buffer takes 8192 * 4096 * 4 bytes = 128 MB of the 192 MB allowed. A
                  // bitmap of the same size no longer fits beside it, so the call ends in the out
                  // of memory code.
                  ImageBuffer large(28, 8192, 4096, 0);
                  const std::string failure = TestSupport::messageOf(
                      [&] { large.createRenderTargetBitmap(ImageBuffer::AlphaMode::Ignore); });
                  return failure.find("HRESULT: 0x8007000E") != std::string::npos ? 0 : 1;
              }),
              0);
}

TEST(ImageServiceTest, HostileFilesThrowTheDecoderCallBeforeAnyPixelMemory)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    struct Hostile {
        std::string path;
        const char* hresult;
    };
    const std::string wide = tempPath("wide.bmp");
    // 16385 is one more than the largest side that loads; 16384 is tried at the end of the test.
    std::ofstream(wide, std::ios::binary) << bmpRow(16385);
    const Hostile cases[] = {
        // 62 bytes claiming 16 x 16,000,000 pixels.
        {std::string(source) + "/fuzz/corpus/image/bomb-header.bmp", "HRESULT: 0x88982F51"},
        // 16384 x 16384 pixels of 32 bits, and no pixel data.
        {std::string(source) + "/fuzz/corpus/image/truncated.bmp", "HRESULT: 0x88982F60"},
        {wide, "HRESULT: 0x88982F51"},
    };
    // Guards the corpus file: if it grew into a real picture, the case would no longer show a tiny
    // file with a huge claim.
    ASSERT_EQ(readFile(cases[0].path).size(), 62u);
    for (const Hostile& c : cases) {
        const int code = runLimited([&] {
            const std::string loaded = TestSupport::messageOf([&] { ImageService::loadFromFile(c.path); });
            std::uint32_t format = 0, width = 0, height = 0;
            const std::string checked =
                TestSupport::messageOf([&] { ImageService::canLoadFile(c.path, format, width, height); });
            const auto matches = [&](const std::string& text, const char* place) {
                // Calling rfind with position 0 tests whether the text starts with the failing
                // call. The place line must follow its heading directly, so that the method called
                // from outside is the one named.
                return text.rfind("factory->CreateDecoderFromFilename() failed.", 0) == 0
                       && text.find(c.hresult) != std::string::npos
                       && text.find(std::string("[Place]\n") + place + "()") != std::string::npos;
            };
            if (matches(loaded, "Media::ImageService::loadFromFile")
                && matches(checked, "Media::ImageService::canLoadFile")) {
                return 0;
            }
            // Only the exit status reaches the parent, so both messages are printed here to make a
            // failure readable.
            std::fprintf(stderr, "%s\n%s\n", loaded.c_str(), checked.c_str());
            return 1;
        });
        EXPECT_EQ(code, 0) << c.path;
    }
    // The largest side still loads, at the default pitch.
    const std::string edge = tempPath("edge.bmp");
    const std::string bytes = bmpRow(16384);
    std::ofstream(edge, std::ios::binary) << bytes;
    const int code = runLimited([&] {
        const auto image = ImageService::loadFromFile(edge);
        if (image->width != 16384 || image->height != 1 || image->pitch != 65536) {
            return 1;
        }
        // Samples 17 pixels over the width. Pixel 1021 starts 3063 bytes into the row, where the
        // file holds 3063 % 251 = 51 for blue, 52 for green and 53 for red; the loaded pixel has
        // them in the opposite order, with alpha 255.
        for (std::uint32_t x = 0; x < 16384; x += 1021) {
            const std::uint8_t* p = pixel(*image, x, 0);
            const std::size_t at = 54 + std::size_t(x) * 3;
            if (p[0] != static_cast<std::uint8_t>(bytes[at + 2]) || p[1] != static_cast<std::uint8_t>(bytes[at + 1])
                || p[2] != static_cast<std::uint8_t>(bytes[at]) || p[3] != 255) {
                return 2;
            }
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace

}  // namespace image_service_test
