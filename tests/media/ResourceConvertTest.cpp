/*
 * Checks the conversions between CPU images and GPU frames in both directions, along with
 * ImageCapture, which keeps a CPU picture of a frame. Uploads go from an ImageBuffer through
 * ResourceConvert into a half-float buffer that is read back; read-backs start from a frame made
 * by makeFrame() and end in an ImageBuffer. Expected YUV values come from CPU versions of the two
 * shaders, fed with the same table blocks the conversion uses. The services are created once and
 * shared by the tests, so a test that changes the output range or colour space sets it back. One
 * test also has the ffmpeg program decode a converted frame.
 */
#include "media/ResourceConvert.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "MessageOf.h"
#include "ShaderTestSupport.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ImageCapture.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/YUVformat.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"

namespace {

using Media::ImageBuffer;
using Media::RenderBuffer;
using Media::ResourceBuffer;
using Media::YUVformat;
using Pixel = std::array<float, 4>;

// Member order matters: the settings are built first and destroyed last, with the Direct3D service
// next and the resource service after it.
struct Services {
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
};

Media::Direct3DService& d3d()
{
    // Built on the first call and kept until the program ends. Tests call d3d() before they use
    // the service, and what they change on it stays changed for the tests that follow.
    static Services services;
    return Media::Direct3DService::Get();
}

// A frame of premultiplied half floats.
std::unique_ptr<RenderBuffer> makeFrame(const std::vector<Pixel>& pixels, std::uint32_t width, std::uint32_t height)
{
    auto& device = d3d();
    std::vector<std::uint16_t> halves;
    for (const auto& p : pixels) {
        for (float c : p) {
            halves.push_back(ShaderTest::toHalf(c));
        }
    }
    // The pixels go into a plain resource buffer first and are then copied into the frame, which
    // needs both to have the same size and format.
    ResourceBuffer source(width, height, 10);
    // The row pitch is width * 8: four channels of two bytes. The struct merely points at the
    // halves, which must stay alive until the texture has been created.
    const Platform::Gpu::SubresourceData data{halves.data(), width * 8, 0};
    source.createTexture2D(&data);
    auto frame = std::make_unique<RenderBuffer>(10, 1, 0);
    frame->createTexture2D(width, height);
    // The device context is shared, so direct calls on it in these tests are made while a
    // ContextScope is held.
    Platform::Gpu::ContextScope scope(*device.device);
    // The result is a status code in which negative values mean failure.
    EXPECT_GE(device.context->copyResource(frame->texture, source.texture), 0);
    return frame;
}

void expectPixel(const Pixel& got, const Pixel& want, const std::string& what)
{
    for (int c = 0; c < 4; ++c) {
        // Allows 0.002 plus 0.2 percent of the expected value, so the tolerance grows with the
        // value as half-float steps do: 0.004 at 1.0.
        EXPECT_NEAR(got[c], want[c], 2e-3f + std::abs(want[c]) * 2e-3f) << what << " channel " << c;
    }
}

// yuvToRgbShader on the CPU: v = (T.rgb, 1) + offset, channel i = dot(v, row i).
Pixel yuvToRgb(const YUVformat::Block& block, float a, float b, float c)
{
    // The fourth component is 1 plus its offset, so the last column of the matrix acts as a
    // constant added to the channel.
    const float v[4] = {a + block.offset[0], b + block.offset[1], c + block.offset[2], 1.0f + block.offset[3]};
    Pixel out{};
    for (int i = 0; i < 4; ++i) {
        out[i] = 0;
        for (int k = 0; k < 4; ++k) {
            out[i] += v[k] * block.transform[i * 4 + k];
        }
    }
    return out;
}

// rgbToYuvShader on the CPU: v = saturate(T), channel i = dot(v, row i) + offset i.
Pixel rgbToYuv(const YUVformat::Block& block, const Pixel& texel)
{
    Pixel out{};
    for (int i = 0; i < 4; ++i) {
        // Works in double and returns the sum unclamped; callers limit it to the range of the
        // format they compare with.
        double sum = block.offset[i];
        for (int k = 0; k < 4; ++k) {
            sum += std::clamp(texel[k], 0.0f, 1.0f) * block.transform[i * 4 + k];
        }
        out[i] = static_cast<float>(sum);
    }
    return out;
}

int to8(float v)
{
    // Clamps before scaling, then rounds to nearest with halves going up: 0.5 becomes 127.5 and so
    // 128.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

TEST(ResourceConvertTest, RgbUploadsLandInTheFrameFormat)
{
    d3d();
    // 16-bit unsigned normalised: the plain copy.
    auto unorm = ImageBuffer::makeShared(11, 2, 1, 0);
    // 13107 is 65535 / 5, so the second pixel holds exact fifths: 0.2, 0.4, 0.6 and 0.8.
    const std::uint16_t u[8] = {0, 65535, 32768, 65535, 13107, 26214, 39321, 52428};
    std::memcpy(unorm->pixels.data, u, sizeof u);
    // Constructing from an image converts at once, and the result has the frame format, not the
    // image's.
    ResourceBuffer fromUnorm(*unorm, {});
    EXPECT_EQ(fromUnorm.format, 10u);
    auto got = ShaderTest::readBack(fromUnorm).pixels;
    expectPixel(got[0], {0.0f, 1.0f, 32768 / 65535.0f, 1.0f}, "11");
    expectPixel(got[1], {0.2f, 0.4f, 0.6f, 0.8f}, "11");

    // Straight 8-bit RGBA and BGRA become premultiplied; BGRX becomes opaque.
    const std::uint8_t straight[8] = {200, 100, 50, 128, 10, 20, 30, 0};
    struct Case {
        std::uint32_t format;
        Pixel first;
        Pixel second;
    };
    // The first pixel's alpha. A straight 200 becomes 200 / 255 * 128 / 255, about 0.394, once
    // premultiplied.
    const float a = 128 / 255.0f;
    // Expected colours are in red, green, blue, alpha order. For 87 and 88 the first byte in
    // memory is blue, so 200 turns up in the third channel. The second pixel has alpha 0:
    // premultiplying wipes its colour, while 88 ignores that byte and keeps the colour with alpha
    // 1.
    const Case cases[] = {
        {28, {200 / 255.0f * a, 100 / 255.0f * a, 50 / 255.0f * a, a}, {0, 0, 0, 0}},
        {87, {50 / 255.0f * a, 100 / 255.0f * a, 200 / 255.0f * a, a}, {0, 0, 0, 0}},
        {88, {50 / 255.0f, 100 / 255.0f, 200 / 255.0f, 1.0f}, {30 / 255.0f, 20 / 255.0f, 10 / 255.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        auto image = ImageBuffer::makeShared(c.format, 2, 1, 0);
        std::memcpy(image->pixels.data, straight, sizeof straight);
        // A destination of another size takes the image's.
        ResourceBuffer destination(5, 5, 10);
        Media::ResourceConvert().convert(*image, destination, {});
        EXPECT_EQ(destination.width, 2u);
        EXPECT_EQ(destination.height, 1u);
        const auto pixels = ShaderTest::readBack(destination).pixels;
        expectPixel(pixels[0], c.first, std::to_string(c.format));
        expectPixel(pixels[1], c.second, std::to_string(c.format));
    }
}

TEST(ResourceConvertTest, YuvUploadsFollowTheTableBlocks)
{
    d3d();
    const auto& table = YUVformat::yuvToRgbTable();
    // Asserted because the options below, as well as other parts of the table checks, index the
    // second entry.
    ASSERT_GE(table.size(), 2u);
    // YUY2, width 3: pairs (Y0 U Y1 V); the last pair holds one pixel.
    const std::uint8_t rows[2][8] = {{81, 90, 145, 240, 41, 240, 200, 110}, {16, 128, 235, 128, 128, 16, 60, 200}};
    // An odd width still needs whole pairs, so three pixels take 8 bytes per row. Rows are copied
    // one at a time since the image's pitch need not be 8.
    auto yuy2 = ImageBuffer::makeShared(107, 3, 2, 0);
    for (int y = 0; y < 2; ++y) {
        std::memcpy(yuy2->pixels.data + y * yuy2->pitch, rows[y], 8);
    }
    struct Option {
        // Colour space first, then the range flag. Numbers count from 1, with 0 leaving the choice
        // to the image height, so 2 means table[1].
        Media::YuvConvertOption option;
        const YUVformat::Block* block;
    };
    // Height 2 chooses entry 0; a number past the table takes the last entry.
    const Option options[] = {
        {{0, 0}, &table[0].limited},
        {{0, 1}, &table[0].full},
        {{2, 0}, &table[1].limited},
        {{99, 1}, &table.back().full},
    };
    for (const Option& o : options) {
        ResourceBuffer destination(0, 0, 10);
        Media::ResourceConvert().convert(*yuy2, destination, o.option);
        const auto pixels = ShaderTest::readBack(destination).pixels;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Two pixels share four bytes. Pixel 2 begins at byte 4 and takes its luma from
                // there; byte 6 would be the luma of a fourth pixel and is not used.
                const std::uint8_t* pair = rows[y] + (x / 2) * 4;
                // The block expects U, Y, V in this order for packed pairs. Both pixels of a pair
                // use the same U and V, with no blending between pairs.
                const Pixel want = yuvToRgb(*o.block, pair[1] / 255.0f, pair[(x % 2) * 2] / 255.0f, pair[3] / 255.0f);
                expectPixel(pixels[y * 3 + x], want,
                            "yuy2 option " + std::to_string(o.option.colorSpace) + "/"
                                + std::to_string(o.option.fullRange)
                                + " at " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }

    // ZR48: three signed 16-bit values and a zero.
    auto zr48 = ImageBuffer::makeShared(13, 2, 1, 0);
    // The first value of each pixel is Y, and the fourth is padding that the expected colour
    // ignores.
    const std::int16_t values[8] = {2048, 0, 0, 0, 3000, -500, 700, 0};
    std::memcpy(zr48->pixels.data, values, sizeof values);
    ResourceBuffer destination(0, 0, 10);
    Media::ResourceConvert().convert(*zr48, destination, {1, 0});
    const auto pixels = ShaderTest::readBack(destination).pixels;
    for (int x = 0; x < 2; ++x) {
        // Signed 16-bit values are scaled by 32767, and the order is the one in memory, Y first,
        // unlike the packed pairs above. Option number 1 selects the first entry, the same one
        // used here.
        const Pixel want = yuvToRgb(table[0].zr48, values[4 * x] / 32767.0f, values[4 * x + 1] / 32767.0f,
                                    values[4 * x + 2] / 32767.0f);
        expectPixel(pixels[x], want, "zr48 " + std::to_string(x));
    }
    EXPECT_NEAR(pixels[0][0], 0.5f, 2e-3f);  // Y of 2048 / 4096 with no chroma
}

TEST(ResourceConvertTest, UnsupportedPairsRaise)
{
    d3d();
    auto rgba = ImageBuffer::makeShared(28, 2, 2, 0);
    ResourceBuffer notFrame(2, 2, 28);
    // Uploads accept just the half-float format as destination, so even equal formats on both
    // sides are refused. The text must name both formats and the failing method.
    std::string error = TestSupport::messageOf([&] { Media::ResourceConvert().convert(*rgba, notFrame, {}); });
    EXPECT_NE(error.find("unsupported convert format."), std::string::npos) << error;
    EXPECT_NE(error.find("DXGI format 28 -> 28"), std::string::npos) << error;
    EXPECT_NE(error.find("Media::ResourceConvert::convert"), std::string::npos) << error;

    auto floats = ImageBuffer::makeShared(41, 2, 2, 8);
    ResourceBuffer frame(2, 2, 10);
    error = TestSupport::messageOf([&] { Media::ResourceConvert().convert(*floats, frame, {}); });
    EXPECT_NE(error.find("DXGI format 41 -> 10"), std::string::npos) << error;

    auto source = makeFrame(std::vector<Pixel>(4, Pixel{0.5f, 0.5f, 0.5f, 1.0f}), 2, 2);
    std::shared_ptr<ImageBuffer> out;
    // This overload refuses an 8-bit RGB result, though convertToImageBuffer() delivers one in
    // later tests; it is the way to the YUV formats such as 13.
    error = TestSupport::messageOf([&] { Media::ResourceConvert().convert(out, *source, 28); });
    EXPECT_NE(error.find("DXGI format 10 -> 28"), std::string::npos) << error;
    // The reverse case: the target format is fine but the source is not a half-float frame.
    RenderBuffer bytes(28, 1, 0);
    bytes.createTexture2D(2, 2);
    error = TestSupport::messageOf([&] { Media::ResourceConvert().convert(out, bytes, 107); });
    EXPECT_NE(error.find("DXGI format 28 -> 107"), std::string::npos) << error;
}

// Makes a varied opaque picture with all colours inside 0 to 1, so clamping plays no part. Values
// are rounded to half floats up front, which keeps the expected numbers equal to what the frame
// stores. With equalPairs, pixels 0 and 1 are alike, then 2 and 3, and so on.
std::vector<Pixel> opaqueFixture(std::uint32_t width, std::uint32_t height, bool equalPairs)
{
    std::vector<Pixel> pixels(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Dividing by two gives both pixels of a pair the same k and so the same colour.
            const std::uint32_t k = equalPairs ? x / 2 : x;
            pixels[y * width + x] = {ShaderTest::quantised(0.1f + 0.13f * static_cast<float>((k + 2 * y) % 7)),
                                     ShaderTest::quantised(0.9f - 0.11f * static_cast<float>((k * 3 + y) % 8)),
                                     ShaderTest::quantised(0.05f + 0.3f * static_cast<float>((k + y) % 3)), 1.0f};
        }
    }
    return pixels;
}

TEST(ResourceConvertTest, YuvReadBacksMatchTheReference)
{
    auto& device = d3d();
    const auto& table = YUVformat::rgbToYuvTable();
    for (const std::int32_t range : {0, 1}) {
        // Set on the shared service, not passed with the call; it is put back to 0 after the loop.
        device.outputYUVColorRange = range;
        const std::uint32_t width = 3;
        const std::uint32_t height = 2;
        const auto pixels = opaqueFixture(width, height, false);
        auto frame = makeFrame(pixels, width, height);
        const auto image = frame->convertToImageBuffer(107, false);
        ASSERT_EQ(image->format, 107u);
        // Three pixels fill just 8 bytes, yet rows are 32 bytes apart, so rows must be reached
        // through the pitch.
        EXPECT_EQ(image->pitch, 32u);
        // No colour space is named, so a height of 2 picks the first entry; the range setting
        // picks the block within it.
        const YUVformat::Block& block = range ? table[0].full : table[0].limited;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; x += 2) {
                const Pixel first = rgbToYuv(block, pixels[y * width + x]);
                // The last pair of an odd width has no second pixel, so the last one is repeated:
                // with width 3, the pair at x = 2 uses pixel 2 twice.
                const Pixel second = rgbToYuv(block, pixels[y * width + std::min(x + 1, width - 1)]);
                const std::uint8_t* got = image->pixels.data + y * image->pitch + x * 2;
                EXPECT_NEAR(got[0], to8(first[0]), 1) << x << "," << y;
                // Chroma comes from the first pixel of the pair alone, not from an average of the
                // two. Pixels differ within pairs here, so averaging would show. The bytes are Y0,
                // U, Y1, V.
                EXPECT_NEAR(got[1], to8(first[1]), 1) << x << "," << y;
                EXPECT_NEAR(got[2], to8(second[0]), 1) << x << "," << y;
                EXPECT_NEAR(got[3], to8(first[2]), 1) << x << "," << y;
            }
        }
    }
    device.outputYUVColorRange = 0;

    // ZR48 by name: the second entry.
    device.outputYUVColorSpace = table[1].name;
    const auto pixels = opaqueFixture(4, 2, false);
    auto frame = makeFrame(pixels, 4, 2);
    std::shared_ptr<ImageBuffer> image;
    Media::ResourceConvert().convert(image, *frame, 13);
    // Cleared ahead of the assertion below, which would leave the function on failure and keep the
    // setting for the tests after it.
    device.outputYUVColorSpace.clear();
    ASSERT_EQ(image->format, 13u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const Pixel want = rgbToYuv(table[1].zr48, pixels[i]);
        // Four pixels of 8 bytes per row: pixel 5 is at row 1, byte 8.
        const std::uint8_t* at = image->pixels.data + (i / 4) * image->pitch + (i % 4) * 8;
        const auto* got = reinterpret_cast<const std::int16_t*>(at);
        for (int c = 0; c < 3; ++c) {
            // The format is signed, so the expected value is clamped to -1 to 1 before scaling; a
            // negative chroma must keep its sign.
            EXPECT_NEAR(got[c], std::lround(std::clamp(want[c], -1.0f, 1.0f) * 32767.0f), 2) << i << " " << c;
        }
    }
}

TEST(ResourceConvertTest, ColourSpaceNamesOutsideTheIndexChooseByHeight)
{
    d3d();
    EXPECT_EQ(Media::findRgbToYuvIndex(L""), 0);
    EXPECT_EQ(Media::findRgbToYuvIndex(L"no such space"), 0);
    // A known name gives its position counted from 1, so the entry at index 1 returns 2. That
    // leaves 0 free to mean that the height decides.
    EXPECT_EQ(Media::findRgbToYuvIndex(YUVformat::rgbToYuvTable()[1].name), 2);
}

TEST(ResourceConvertTest, Yuy2OfEqualPairsReadsBackThroughOutsideDecoder)
{
    auto& device = d3d();
    // The scratch directory can be set through the environment; /tmp is the fallback.
    const char* dir = std::getenv("QV_TEST_TMP");
    const std::string base = std::string(dir ? dir : "/tmp") + "/roundtrip";
    const std::uint32_t width = 8;
    const std::uint32_t height = 4;
    // Both pixels of a pair are equal, so sharing their chroma loses nothing and a correct decoder
    // can return the original colours to within rounding.
    const auto pixels = opaqueFixture(width, height, true);
    auto frame = makeFrame(pixels, width, height);
    // Height 4 chooses the first entry (BT.601 in the shipped settings), limited range.
    ASSERT_EQ(YUVformat::rgbToYuvTable()[0].name, L"BT.601");
    // Must agree with in_range=tv in the command below; the wrong range would shift every luma
    // value.
    device.outputYUVColorRange = 0;
    const auto image = frame->convertToImageBuffer(107, false);
    {
        std::ofstream out(base + ".yuv", std::ios::binary);
        for (std::uint32_t y = 0; y < height; ++y) {
            // Raw video has no padding between rows, so just the 16 used bytes of a row are
            // written and the rest of the pitch is dropped.
            out.write(reinterpret_cast<const char*>(image->pixels.data + y * image->pitch), width * 2);
        }
    }
    // yuyv422 is the same byte order as the image. The matrix and range are stated because a raw
    // file carries neither, and nearest-neighbour scaling keeps the chroma of one pair from
    // blending into the next.
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt yuyv422 -s " + std::to_string(width) + "x"
                                + std::to_string(height) + " -i " + base + ".yuv"
                                + " -vf scale=in_color_matrix=bt601:in_range=tv"
                                  ":flags=neighbor+full_chroma_int+accurate_rnd,format=rgb24 -f rawvideo "
                                + base + ".rgb";
    // The test needs ffmpeg on the path; if it is missing, the shell returns a non-zero status and
    // the test stops here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(base + ".rgb", std::ios::binary);
    const std::vector<char> rgb{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // 8 * 4 * 3 = 96 bytes. A short file must not reach the indexing below.
    ASSERT_EQ(rgb.size(), std::size_t(width) * height * 3);
    for (std::uint32_t i = 0; i < width * height; ++i) {
        for (int c = 0; c < 3; ++c) {
            // char may be signed, in which case a byte of 200 would read as -56 without the cast.
            EXPECT_NEAR(static_cast<std::uint8_t>(rgb[i * 3 + c]), to8(pixels[i][c]), 2) << i << " " << c;
        }
    }
}

TEST(ResourceConvertTest, OtherReadBackFormatsAndCapture)
{
    d3d();
    const float a = 0.5f;
    // Frames hold premultiplied colour: a straight 0.4 at half opacity is stored as 0.2.
    std::vector<Pixel> pixels(6, Pixel{0.4f * a, 0.2f * a, 0.8f * a, a});
    pixels[5] = {0.9f, 0.1f, 0.0f, 0.5f};  // over-bright premultiplied colour
    auto frame = makeFrame(pixels, 3, 2);
    // Format 28 delivers straight colour, so the stored 0.2 is divided by the alpha 0.5 and must
    // come back as 0.4.
    const auto straight = frame->convertToImageBuffer(28, true);
    ASSERT_EQ(straight->format, 28u);
    EXPECT_NEAR(straight->pixels.data[0], to8(0.4f), 1);
    EXPECT_NEAR(straight->pixels.data[2], to8(0.8f), 1);
    EXPECT_NEAR(straight->pixels.data[3], to8(0.5f), 1);
    const auto kept = frame->convertToImageBuffer(87, false);
    // Second row, third pixel at four bytes each: the over-bright one at index 5.
    const std::uint8_t* last = kept->pixels.data + kept->pitch + 8;
    // Premultiplied colour is clamped to its alpha; BGRA order in memory.
    EXPECT_NEAR(last[2], to8(0.5f), 1);
    EXPECT_NEAR(last[1], to8(0.1f), 1);
    EXPECT_NEAR(last[3], to8(0.5f), 1);
    // Format 88 has no alpha, and its fourth byte must read 255 even though the frame is half
    // transparent.
    const auto opaque = frame->convertToImageBuffer(88, false);
    EXPECT_EQ(opaque->pixels.data[3], 255);

    Media::ImageCapture capture;
    capture.capture(*frame);
    // The picture is guarded by this mutex, which is taken after capture() has returned and held
    // for as long as the pixels are read.
    std::lock_guard<std::mutex> lock(capture.imageLock);
    EXPECT_EQ(capture.image.format, 28u);
    EXPECT_EQ(capture.image.width, 3u);
    EXPECT_EQ(capture.image.height, 2u);
    const std::uint8_t* p = capture.image.pixels.data + capture.image.pitch + 8;
    // The capture keeps premultiplied colour as it is: red stays 0.9 above an alpha of 0.5,
    // neither divided by the alpha nor limited to it as in the format 87 read-back.
    EXPECT_NEAR(p[0], to8(0.9f), 1);
    EXPECT_NEAR(p[1], to8(0.1f), 1);
    EXPECT_NEAR(p[3], to8(0.5f), 1);
}

// The conversion passes take recycled storage uncleared: every texel of their target is drawn
// without blending, so what a freed texture of the same size held never reaches the image.
TEST(ResourceConvertTest, ReadBacksOnRecycledStorageHoldOnlyTheFrame)
{
    auto& device = d3d();
    const float a = 0.5f;
    const std::vector<Pixel> pixels(6, Pixel{0.4f * a, 0.2f * a, 0.8f * a, a});
    auto frame = makeFrame(pixels, 3, 2);
    // Red: straight in RGBA, premultiplied in BGRX, which keeps the colour and drops the alpha.
    const struct {
        std::uint32_t format;
        std::size_t redByte;
        float red;
    } cases[] = {{28, 0, 0.4f}, {88, 2, 0.4f * a}};
    for (const auto& [format, redByte, red] : cases) {
        // Taken before the stale texture exists, as the image to match.
        const auto fresh = frame->convertToImageBuffer(format, true);
        {
            // Same format, size and sample count as the read-back, filled with magenta and
            // released at the end of the block, so that its storage can be handed out again to the
            // next conversion.
            RenderBuffer stale(format, 1, 0);
            stale.createTexture2D(3, 2);
            Platform::Gpu::ContextScope scope(*device.device);
            const float bright[4] = {1.0f, 0.0f, 1.0f, 1.0f};
            device.context->clearRenderTargetView(stale.createRenderTargetView(), bright);
        }
        const auto again = frame->convertToImageBuffer(format, true);
        // Equal pitches are a precondition of the memcmp, which runs over both rows including
        // their padding.
        ASSERT_EQ(again->pitch, fresh->pitch);
        EXPECT_EQ(std::memcmp(again->pixels.data, fresh->pixels.data, std::size_t(2) * fresh->pitch), 0) << format;
        // Matching bytes alone could mean two equally wrong images, so one known value is checked
        // as well.
        EXPECT_NEAR(again->pixels.data[redByte], to8(red), 1) << format;
    }
    device.outputYUVColorRange = 0;
    {
        // The same trial for the packed YUV pass, with white as the leftover colour.
        RenderBuffer stale(28, 1, 0);
        stale.createTexture2D(3, 2);
        Platform::Gpu::ContextScope scope(*device.device);
        const float bright[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        device.context->clearRenderTargetView(stale.createRenderTargetView(), bright);
    }
    const auto yuy2 = frame->convertToImageBuffer(107, false);
    // Range 0 and a height of 2 select the limited block of the first entry.
    const Pixel yuv = rgbToYuv(YUVformat::rgbToYuvTable()[0].limited, pixels[0]);
    EXPECT_NEAR(yuy2->pixels.data[0], to8(yuv[0]), 1);
    EXPECT_NEAR(yuy2->pixels.data[1], to8(yuv[1]), 1);
}

// A frame read back as a 24-bit bitmap's rows is, byte for byte, the opaque 4-byte read-back
// shrunk to three bytes, bottom-up, each row padded with zeros: at widths leaving each padding
// length, over values between, on and beyond the quantization steps, translucent and out of range.
TEST(ResourceConvertTest, BitmapRowReadBacksAreTheShrunkOpaqueReadBack)
{
    d3d();
    const std::uint32_t height = 3;
    // Three bytes per pixel, rounded up to a multiple of four: widths 1, 2 and 3 need 1, 2 and 3
    // bytes of padding, 4 needs none, and 5 and 37 need one.
    for (const std::uint32_t width : {1u, 2u, 3u, 4u, 5u, 37u}) {
        SCOPED_TRACE(width);
        std::vector<Pixel> pixels;
        for (std::uint32_t i = 0; i < width * height; ++i) {
            const float k = static_cast<float>(i);
            // Steps of a third of a quantum, a pixel at half opacity, one above 1, one below 0.
            pixels.push_back(Pixel{std::fmod(k * 0.337f, 1.0f) + 1.0f / 765.0f, std::fmod(k * 0.0509f, 1.0f),
                                   i % 5 == 1 ? 1.25f : (i % 5 == 2 ? -0.1f : std::fmod(k * 0.71f, 1.0f)),
                                   i % 4 == 3 ? 0.5f : 1.0f});
        }
        auto frame = makeFrame(pixels, width, height);
        const auto opaque = frame->convertToImageBuffer(88, true);
        const auto rows = frame->convertToImageBuffer(Media::kFormatDib24, true);
        ASSERT_EQ(rows->format, Media::kFormatDib24);
        ASSERT_EQ(rows->width, width);
        ASSERT_EQ(rows->height, height);
        Media::BitmapInfoHeader header;
        // Asking for format 88 describes a 24-bit bitmap: the unused fourth byte is dropped, and
        // the same header then serves both images.
        ImageBuffer::getBitmapInfoHeader(header, 88, width, height);
        ASSERT_EQ(header.biBitCount, 24);
        // biSizeImage counts padded rows: width 5 takes 15 bytes padded to 16, so 48 for three
        // rows. The filler is not zero, so padding that one conversion writes as zero and the
        // other leaves alone shows as a difference.
        std::vector<std::uint8_t> expected(header.biSizeImage, 0xEE);
        std::vector<std::uint8_t> got(header.biSizeImage, 0xEE);
        // Shrinks four bytes to three on the CPU, whereas the second call starts from rows that
        // were already in bitmap layout when read back. Equal output means the faster layout
        // changes nothing.
        opaque->convertTo(header, expected.data());
        rows->convertTo(header, got.data());
        EXPECT_EQ(got, expected);
        // The bottom row of the file is the frame's top row: its first pixel's red.
        EXPECT_EQ(got[std::size_t(height - 1) * (header.biSizeImage / height) + 2], to8(pixels[0][0]));
    }
}

TEST(ResourceConvertTest, CaptureResolvesMultisampledFrames)
{
    auto& device = d3d();
    // Four samples per pixel, which cannot be read as a plain texture before a resolve.
    RenderBuffer frame(10, 4, 0);
    frame.createTexture2D(5, 3);
    {
        Platform::Gpu::ContextScope scope(*device.device);
        // One colour in all samples makes the resolved value exact: 0.25, 0.5 and 0.75 become 64,
        // 128 and 191 of 255.
        const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        device.context->clearRenderTargetView(frame.createRenderTargetView(), colour);
    }
    Media::ImageCapture capture;
    capture.capture(frame);
    std::lock_guard<std::mutex> lock(capture.imageLock);
    ASSERT_EQ(capture.image.width, 5u);
    ASSERT_EQ(capture.image.height, 3u);
    // Third row, fifth pixel: the last one of the 5 by 3 picture, which shows that the whole frame
    // was captured.
    const std::uint8_t* p = capture.image.pixels.data + 2 * capture.image.pitch + 16;
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_NEAR(p[2], 191, 1);
    EXPECT_EQ(p[3], 255);
}

// Captures of frames of other sizes in turn: the picture shown is always the latest frame, at its
// size, never the one before it.
TEST(ResourceConvertTest, EachCaptureShowsTheLatestFrame)
{
    d3d();
    // The size grows, returns to an earlier one and then stays the same, and red differs in every
    // frame, so a picture kept from an earlier capture is noticed even when its size fits.
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        float red;
    } frames[] = {{3, 2, 0.2f}, {5, 3, 0.6f}, {3, 2, 0.9f}, {3, 2, 0.4f}};
    Media::ImageCapture capture;
    for (const auto& [width, height, red] : frames) {
        SCOPED_TRACE(red);
        auto frame = makeFrame(std::vector<Pixel>(width * height, Pixel{red, 0.0f, 0.0f, 1.0f}), width, height);
        capture.capture(*frame);
        // Declared inside the loop body, so the mutex is released before the next capture()
        // begins.
        std::lock_guard<std::mutex> lock(capture.imageLock);
        ASSERT_EQ(capture.image.width, width);
        ASSERT_EQ(capture.image.height, height);
        // Makes sure a row is long enough for the indexing below.
        ASSERT_GE(capture.image.pitch, width * 4);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                EXPECT_NEAR(capture.image.pixels.data[y * capture.image.pitch + x * 4], to8(red), 1) << x << "," << y;
            }
        }
    }
}

}  // namespace
