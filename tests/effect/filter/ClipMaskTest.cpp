/*
 * Checks the clip filters and the wipe transition masks on real render output. A picture is
 * uploaded, a filter or createMask draws with it, and the result is read back and compared with an
 * expected image worked out separately. The expected masks come from a reference script, from
 * exact figure coverage or from a formula computed per pixel on the CPU. The wipe tests reach the
 * filters through the media hooks, which their fixture has to fill before createMask runs. The
 * filter instances are shared by the whole test program, so values set on them outlast the test
 * that set them.
 */
#include "effect/filter/AngleClipFilter.h"
#include "effect/filter/LineClipFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/filter/BokashiFilter.h"
#include "media/ImageBuffer.h"
#include "media/MediaHooks.h"
#include "media/resource/ResourceService.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/media/FigureSupport.h"

namespace clip_mask_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// Returns the one prototype itself, built on first use and kept for the rest of the run, and not a
// fresh copy for each caller. Track values set through the returned pointer therefore stay in
// place for later callers.
template <class T>
std::shared_ptr<T> registered()
{
    ShaderTest::shared();
    static std::shared_ptr<T> prototype = [] {
        auto made = std::make_shared<T>();
        made->createResource();
        return made;
    }();
    return prototype;
}

// tests/effect/filter/clip_reference.py with the arguments after the size.
std::vector<float> clipReference(int width, int height, const std::string& arguments)
{
    // QV_SOURCE_DIR has to be set, because the script's path is built from it. The script receives
    // the output path first, then the size, then the mask's own arguments, and the file is removed
    // once it has been read.
    const std::string out = FigureTest::temporaryPath("clip.raw");
    std::ostringstream command;
    command << out << ' ' << width << ' ' << height << ' ' << arguments;
    FigureTest::runReference(std::string(std::getenv("QV_SOURCE_DIR")) + "/tests/effect/filter/clip_reference.py",
                             command.str());
    // The file is read as raw floats, row by row with no header: 64 x 48 gives 3072 values, or
    // 12288 bytes. The vector starts at zero, so whatever a short file does not supply stays 0.
    std::vector<float> values(static_cast<std::size_t>(width * height));
    std::ifstream file(out, std::ios::binary);
    file.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
    std::filesystem::remove(out);
    return values;
}

// The picture times the mask, every channel, as the multiply blend leaves it.
Image masked(const Image& picture, const std::vector<float>& mask)
{
    return ShaderTest::made(picture.width, picture.height, [&](int x, int y) {
        return ShaderTest::scale(picture.at(x, y), mask[static_cast<std::size_t>(y * picture.width + x)]);
    });
}

// Black with the mask in alpha, which is what the clock and edge wipes are expected to produce.
// The figure wipes are compared with white multiplied by coverage instead.
Image alphaOf(const std::vector<float>& mask, int width, int height)
{
    return ShaderTest::made(width, height, [&](int x, int y) {
        return Pixel{0, 0, 0, mask[static_cast<std::size_t>(y * width + x)]};
    });
}

TEST(ClipMask, LineClipMultipliesTheImageByTheLineMask)
{
    struct Case {
        float angle;
        std::int32_t width;
        float cx, cy;
        std::int32_t blur;
    };
    // The cases take in zero, positive and negative widths, negative angles, one past 180 degrees,
    // and blur from 0 to 8. A centre of 40 lies beyond the 32 pixels between the middle and the
    // side of a 64-wide picture.
    const Case cases[] = {
        {0, 0, 0, 0, 0},     {0, 0, 0, 0.5f, 0},  {30, 0, 5, -3, 8},    {-90, 0, -10.5f, 0, 1},
        {45, 20, 0, 0, 4},   {45, -20, 3, 2, 4},  {200, 9, 0, 0, 0},    {90, 0, 40, 0, 2},
    };
    const Image picture = ShaderTest::fixture(4, 64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.width << " " << c.cx << " " << c.cy << " " << c.blur);
        // clipLine changes the image it is given, so each case needs a fresh upload; reusing one
        // would multiply the masks of successive cases together.
        auto image = ShaderTest::upload(picture);
        registered<Effect::LineClipFilter>()->clipLine(*image, c.angle, c.width, c.cx, c.cy, c.blur);
        std::ostringstream arguments;
        arguments << "line " << c.angle << ' ' << c.width << ' ' << c.cx << ' ' << c.cy << ' ' << c.blur;
        ShaderTest::expectNear(ShaderTest::readBack(*image), masked(picture, clipReference(64, 48, arguments.str())),
                               "line", 3e-3f);
    }
}

TEST(ClipMask, FanClipMultipliesTheImageByTheFanMask)
{
    struct Case {
        float base, range, cx, cy;
        std::int32_t blur;
        bool centred;
    };
    // Besides ordinary fans these include the ends of the range: 0, exactly 360, -400 which is
    // more than a full turn, and 359.5 which falls just short of one. Negative zero is a case of
    // its own, and it survives the trip to the script because the stream prints it as -0.
    const Case cases[] = {
        {0, 90, 0, 0, 1, false},     {30, 120, 4, -6, 6, false}, {0, 180, 0, 0, 2, false},
        {-45, 270, 0, 0, 8, false},  {0, -90, 0, 0, 0, true},    {90, -252, 0, 0, 0, false},
        {10, 0, 0, 0, 1, false},     {10, 360, 0, 0, 1, false},  {10, -400, 0, 0, 1, false},
        {10, -0.0f, 0, 0, 1, true},  {0, 359.5f, 0, 0, 3, false},
    };
    const Image picture = ShaderTest::fixture(5, 64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " " << c.range << " " << c.blur << " " << c.centred);
        auto image = ShaderTest::upload(picture);
        registered<Effect::AngleClipFilter>()->clipAngle(*image, c.base, c.range, c.cx, c.cy, c.blur, c.centred);
        std::ostringstream arguments;
        arguments << "fan " << c.base << ' ' << c.range << ' ' << c.cx << ' ' << c.cy << ' ' << c.blur << ' '
                  << (c.centred ? 1 : 0);
        ShaderTest::expectNear(ShaderTest::readBack(*image), masked(picture, clipReference(64, 48, arguments.str())),
                               "fan", 3e-3f);
    }
}

// The filters read their tracks at the context's time, 幅 and ぼかし rounded halves away from zero.
TEST(ClipMask, TheFiltersHandTheirValuesAtTheTimeToTheMasks)
{
    const Image picture = ShaderTest::fixture(6, 64, 48);
    Render::RenderVideoTargetObject context;
    auto line = registered<Effect::LineClipFilter>();
    // These values remain on the shared instance after the test. The other tests are written to
    // pass angle, size, centre and blur as arguments to clipLine and clipAngle, and do not set the
    // tracks.
    line->angle.setValueAt(30.0, 0);
    line->width.setValueAt(8.5, 0);
    line->centerX.setValueAt(3.5, 0);
    // Width 8.5 has to arrive as 9 and blur 2.5 as 3. Truncation or rounding halves to even would
    // give 8 and 2, so these two values tell the rounding rules apart, while the centre keeps its
    // fraction.
    line->centerY.setValueAt(-2.0, 0);
    line->blur.setValueAt(2.5, 0);
    ShaderTest::expectNear(ShaderTest::readBack(*line->filterVideo(context, ShaderTest::upload(picture))),
                           masked(picture, clipReference(64, 48, "line 30 9 3.5 -2 3")), "line", 3e-3f);
    auto fan = registered<Effect::AngleClipFilter>();
    fan->baseAngle.setValueAt(20.0, 0);
    fan->rangeAngle.setValueAt(-100.0, 0);
    fan->centerX.setValueAt(-4.0, 0);
    fan->centerY.setValueAt(1.5, 0);
    fan->blur.setValueAt(3.5, 0);
    // Matches the final 1 in the reference arguments, the flag that centres the fan on its base
    // angle. The -100 range keeps its sign on the way to the mask.
    fan->centerOnBase.value = true;
    ShaderTest::expectNear(ShaderTest::readBack(*fan->filterVideo(context, ShaderTest::upload(picture))),
                           masked(picture, clipReference(64, 48, "fan 20 -100 -4 1.5 4 1")), "fan", 3e-3f);
}

// The wipe masks with the filters' instances behind the media hooks, as the program fills them.
class WipeMask : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so the four hooks are filled again every time.
    // That is why a test may clear them, as the missing-effect test does.
    void SetUp() override
    {
        ShaderTest::shared();
        hooks->clipAngle = [](Media::ResourceBuffer& image, float start, float sweep, float x, float y,
                              std::int32_t blur, bool centred) {
            registered<Effect::AngleClipFilter>()->clipAngle(image, start, sweep, x, y, blur, centred);
        };
        hooks->clipLine = [](Media::ResourceBuffer& image, float angle, std::int32_t width, float x, float y,
                             std::int32_t blur) {
            registered<Effect::LineClipFilter>()->clipLine(image, angle, width, x, y, blur);
        };
        // The mask is handed over by move and the blurred one comes back in its place. The
        // trailing 0.0f and 2 must stay equal to those in the blurred figure test, which makes the
        // same call directly to get its expected image.
        hooks->blurMask = [](std::unique_ptr<Media::ResourceBuffer>&& image, std::int32_t size) {
            return registered<Effect::BokashiFilter>()->blur(std::move(image), size, 0.0f, 2);
        };
        // Stands in for reading a file: the path is only recorded, and the answer is whatever
        // picture holds at that moment, which is null until a test sets it. The lambda captures
        // this, so it must not be called once the fixture is gone.
        hooks->loadImageFile = [this](const std::wstring& path) -> std::shared_ptr<Media::ImageBuffer> {
            loaded.push_back(path);
            return picture;
        };
    }

    // The index follows the built-in order checked below: 0 circle, 1 square, 2 clock, 3
    // horizontal, 4 vertical, 5 star, 6 heart. at() throws on an index past the end.
    static const Resource::TransitionItem& wipe(std::size_t index)
    {
        return System::Singleton<Resource::ResourceService>::getInstance()->transitions.items.at(index);
    }

    // A format-10 picture the image masks read.
    static std::shared_ptr<Media::ImageBuffer> pictureOf(const Image& image)
    {
        auto buffer = Media::ImageBuffer::makeShared(10, static_cast<std::uint32_t>(image.width),
                                                     static_cast<std::uint32_t>(image.height), 0);
        for (int y = 0; y < image.height; ++y) {
            // Rows are stepped in bytes by the buffer's pitch, which may be larger than the 8
            // bytes a pixel times the width, and only then viewed as 16-bit values.
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(buffer->pixels.data)
                                                        + static_cast<std::size_t>(y) * buffer->pitch);
            // x counts channels, not pixels: x = 5 is channel 1 of pixel 1.
            for (int x = 0; x < image.width * 4; ++x) {
                row[x] = ShaderTest::toHalf(image.at(x / 4, y)[static_cast<std::size_t>(x % 4)]);
            }
        }
        return buffer;
    }

    System::ScopedHooks<Media::MediaHooks> hooks{Media::mediaHooks()};
    std::shared_ptr<Media::ImageBuffer> picture;
    std::vector<std::wstring> loaded;
};

TEST_F(WipeMask, TheBuiltInsAreTheSevenWipesInOrder)
{
    const auto& items = System::Singleton<Resource::ResourceService>::getInstance()->transitions.items;
    const wchar_t* names[] = {L"ワイプ(円)", L"ワイプ(四角)", L"ワイプ(時計)", L"ワイプ(横)",
                              L"ワイプ(縦)", L"ワイプ(星型)", L"ワイプ(ハート)"};
    // Variant 0 marks the wipes drawn as a growing figure, 1 is the clock, and 2 and 3 are the
    // horizontal and vertical edges. The test of empty masks relies on this to pick out the
    // figures.
    const std::int32_t variants[] = {0, 0, 1, 2, 3, 0, 0};
    // Bit patterns of the floats 1.41421356, 2, 1, 1, 1, 3 and 2.2, compared as integers so that a
    // scale off by a single last bit fails. At the square root of 2 the full-size ellipse passes
    // exactly through the frame's corners.
    const std::uint32_t scales[] = {0x3FB504F3u, 0x40000000u, 0x3F800000u, 0x3F800000u,
                                    0x3F800000u, 0x40400000u, 0x400CCCCDu};
    // An assertion that stops the test, since the loop indexes seven items. More may follow the
    // built-in ones.
    ASSERT_GE(items.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].name, names[i]);
        EXPECT_EQ(items[i].variant, variants[i]);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(items[i].scale), scales[i]);
        EXPECT_NE(items[i].outline, nullptr);
        EXPECT_EQ(Resource::TransitionList::getNameList().findName(static_cast<std::int32_t>(i)), std::wstring(names[i]));
    }
}

// The growing figures against the exact coverage of their box; the circle's boxes are those of
// a 1920 x 1080 frame (2715.3 x 1527.4, or 2715.3 square with keep aspect) at a tenth.
TEST_F(WipeMask, GrowingFiguresCoverTheirBox)
{
    struct Case {
        const char* name;
        std::size_t index;
        float progress;
        bool keepAspect;
        const char* shape;
        float boxWidth, boxHeight;
    };
    // Each box side is the frame side times scale times progress: 192 x 1.41421 x 0.3 = 81.459 for
    // the circle. With keep aspect both sides come from the width of 192, so the star at 0.3 gets
    // 0.3 x 3 x 192 = 172.8 square.
    const Case cases[] = {
        {"circle at 1", 0, 1.0f, false, "circle", 271.53f, 152.74f},
        {"circle at 1, keep aspect", 0, 1.0f, true, "circle", 271.53f, 271.53f},
        {"circle at 0.3", 0, 0.3f, false, "circle", 81.459f, 45.822f},
        {"diamond at 0.3", 1, 0.3f, false, "diamond", 0.3f * 2 * 192, 0.3f * 2 * 108},
        {"star at 0.3, keep aspect", 5, 0.3f, true, "star", 0.3f * 3 * 192, 0.3f * 3 * 192},
        {"heart at 0.3", 6, 0.3f, false, "heart", 0.3f * 2.2f * 192, 0.3f * 2.2f * 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mask = wipe(c.index).createMask(192, 108, c.progress, 0, c.keepAspect);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->format, 10u);
        // The box is centred, so its corner goes negative when it outgrows the frame: (192 -
        // 271.53) / 2 = -39.765 for the full circle.
        const auto white = FigureTest::coverage(c.shape, 192, 108, (192 - c.boxWidth) / 2, (108 - c.boxHeight) / 2,
                                                c.boxWidth, c.boxHeight, "fill", 0);
        const Image want = ShaderTest::made(192, 108, [&](int x, int y) {
            const float a = white[static_cast<std::size_t>(y * 192 + x)];
            return Pixel{a, a, a, a};
        });
        // PSNR judges the error over the whole picture, which leaves room for small differences
        // along the smoothed edges. With a peak of 1, 40 dB corresponds to a root mean square
        // error of 0.01.
        EXPECT_GE(FigureTest::psnr(ShaderTest::readBack(*mask), want), 40.0);
    }
}

TEST_F(WipeMask, FigureMasksAreEmptyAtProgressZeroAndWidthZeroGivesNull)
{
    const auto& items = System::Singleton<Resource::ResourceService>::getInstance()->transitions.items;
    // Set so that an item which loads an image, should the list hold one after the built-ins,
    // still has a picture to work from.
    picture = pictureOf(ShaderTest::fixture(3, 8, 8));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].createMask(0, 10, 0.5f, 0, false), nullptr);
        EXPECT_EQ(items[i].createMask(10, 0, 0.5f, 0, false), nullptr);
        if (items[i].variant != 0) {
            continue;
        }
        for (bool keep : {false, true}) {
            const Image got = ShaderTest::readBack(*items[i].createMask(40, 30, 0.0f, 0, keep));
            EXPECT_EQ(got.pixels, ShaderTest::blank(40, 30).pixels);
        }
    }
}

TEST_F(WipeMask, ClockAndEdgesCutThroughTheClipFilters)
{
    struct Case {
        const char* name;
        std::size_t index;
        float progress;
        std::int32_t blur;
        std::string reference;  // "" : the plain value below
        float plain;
    };
    // The clock leaves out a fan that starts at 90 and sweeps -360 x (1 - progress): -252 at 0.3
    // and -108 at 0.7. The edges move a line by (progress - 0.5) times the side: (0.3 - 0.5) x 64
    // = -12.8, (0.6 - 0.5) x 64 = 6.4 and (0.3 - 0.5) x 48 = -9.6.
    const Case cases[] = {
        {"clock at 0 is transparent", 2, 0.0f, 0, "", 0.0f},
        {"clock at 1 is opaque black", 2, 1.0f, 0, "", 1.0f},
        {"clock at 0.3", 2, 0.3f, 0, "fan 90 -252 0 0 0 0", 0},
        {"clock at 0.7 with blur 8", 2, 0.7f, 8, "fan 90 -108 0 0 8 0", 0},
        {"horizontal edge at 0.3", 3, 0.3f, 0, "line -90 0 -12.8 0 0", 0},
        {"horizontal edge at 0.6 with blur 8", 3, 0.6f, 8, "line -90 0 6.4 0 8", 0},
        {"vertical edge at 0.3", 4, 0.3f, 0, "line 0 0 0 -9.6 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mask = wipe(c.index).createMask(64, 48, c.progress, c.blur, false);
        ASSERT_NE(mask, nullptr);
        const std::vector<float> alpha =
            c.reference.empty() ? std::vector<float>(64 * 48, c.plain) : clipReference(64, 48, c.reference);
        ShaderTest::expectNear(ShaderTest::readBack(*mask), alphaOf(alpha, 64, 48), c.name, 3e-3f);
    }
}

TEST_F(WipeMask, BlurredFigureMasksAreTheBlurOfTheSharpOne)
{
    auto sharp = wipe(0).createMask(96, 64, 0.5f, 0, false);
    auto blurred = wipe(0).createMask(96, 64, 0.5f, 8, false);
    // sharp is moved away here and must not be used afterwards. The size and the two trailing
    // arguments repeat what the blurMask hook passes on.
    auto expected = registered<Effect::BokashiFilter>()->blur(std::move(sharp), 8, 0.0f, 2);
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->width, 96u);
    ShaderTest::expectNear(ShaderTest::readBack(*blurred), ShaderTest::readBack(*expected), "blur");
}

// The luma band of the image masks: h = (blur + 16) / 384 moves from [1, 1 + 2h] to [-2h, 0].
TEST_F(WipeMask, ImageMasksSweepTheLumaBand)
{
    // v climbs from 0 to (15 x 8 + 7) / 127 = 1 and differs in all 128 texels. The channels follow
    // v differently, so the wrong luma weights or a swapped channel would show.
    const Image source = ShaderTest::made(16, 8, [](int x, int y) {
        const float v = static_cast<float>(x * 8 + y) / 127.0f;
        return Pixel{v, 1.0f - v, v * 0.5f, 1.0f};
    });
    picture = pictureOf(source);
    // This item has a path to a picture and no outline, so createMask has to ask loadImageFile for
    // its image.
    Resource::TransitionItem item{L"gradient", nullptr, 1.0f, L"/wipes/gradient.png", 0};
    struct Case {
        float progress;
        std::int32_t blur;
        bool keepAspect;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {0.0f, 0, false, 16, 8},  {0.3f, 0, false, 16, 8}, {1.0f, 0, false, 16, 8}, {0.3f, 8, false, 16, 8},
        {0.5f, 8, true, 16, 16},  {0.5f, 0, true, 32, 8},  {0.0f, 8, true, 16, 16}, {1.0f, 8, true, 32, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " " << c.blur << " " << c.keepAspect << " " << c.width);
        auto mask = item.createMask(c.width, c.height, c.progress, c.blur, c.keepAspect);
        ASSERT_NE(mask, nullptr);
        // Blur 0 still leaves a soft band, h = 16 / 384 = 0.0417. With blur 8, h is 0.0625, and at
        // progress 0.3 low = 1 - 1.125 x 0.3 = 0.6625 and high = 0.7875.
        const float h = static_cast<float>(c.blur + 16) / 384.0f;
        const float low = 1.0f - (2.0f * h + 1.0f) * c.progress;
        const float high = low + 2.0f * h;
        float sx = 1.0f;
        float sy = 1.0f;
        if (c.keepAspect) {
            // m compares the picture's proportions with the mask's, and the sampled range shrinks
            // on one axis so that the picture fills the mask and is cropped. A 16 x 16 mask gives
            // m = 2 and sx = 0.5, the middle half of the width; 32 x 8 gives m = 0.5 and sy = 0.5.
            const float m = static_cast<float>(c.height * 16) / static_cast<float>(c.width * 8);
            (m >= 1.0f ? sx : sy) = m >= 1.0f ? 1.0f / m : m;
        }
        const Image want = ShaderTest::made(static_cast<int>(c.width), static_cast<int>(c.height), [&](int x, int y) {
            const float u = ((static_cast<float>(x) + 0.5f) / static_cast<float>(c.width) - 0.5f) * sx + 0.5f;
            const float v = ((static_cast<float>(y) + 0.5f) / static_cast<float>(c.height) - 0.5f) * sy + 0.5f;
            const Pixel p = ShaderTest::bilinearClamped(source, u, v);
            const float luma = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
            // The band runs over inverted luma, so dark parts of the picture turn opaque first.
            // The next line smooths the ramp: t = 0.25 becomes 0.0625 x 2.5 = 0.156.
            const float t = std::clamp(((1.0f - luma) - low) / (high - low), 0.0f, 1.0f);
            return Pixel{0, 0, 0, t * t * (3 - 2 * t)};
        });
        const Image got = ShaderTest::readBack(*mask);
        ShaderTest::expectNear(got, want, "image mask", 3e-3f);
        // At both ends the band lies wholly outside the range of inverted luma, above it at 0 and
        // below it at 1. Alpha must then equal the progress exactly, with no tolerance.
        if (c.progress == 0.0f || c.progress == 1.0f) {
            for (const Pixel& p : got.pixels) {
                ASSERT_EQ(p[3], c.progress) << "whatever the image";
            }
        }
    }
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.front(), L"/wipes/gradient.png");
    // With no picture to be had the mask is null. This also requires the item to ask the loader
    // again instead of keeping the picture from the earlier calls.
    picture.reset();
    EXPECT_EQ(item.createMask(16, 8, 0.5f, 0, false), nullptr);
}

TEST_F(WipeMask, AMissingDefaultEffectRaisesNamingTheClass)
{
    hooks->clipAngle = nullptr;
    hooks->clipLine = nullptr;
    hooks->blurMask = nullptr;
    // Returns the exception's text, or "no error" when nothing is thrown, so a call that wrongly
    // succeeds shows up as a readable mismatch.
    const auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const auto expected = [](const char* name) {
        return std::string("default effect not found\n\n[Note]\n") + name
               + "\n\n[Place]\nEffect::EffectService::getDefaultEffect()";
    };
    // Progress 0.5 keeps the clock and the edge away from their end states, and the circle is
    // given blur 4 because only a blurred figure needs the blur effect. Each call must name the
    // class whose hook was cleared.
    EXPECT_EQ(message([] { wipe(2).createMask(8, 8, 0.5f, 0, false); }), expected("Effect::AngleClipFilter"));
    EXPECT_EQ(message([] { wipe(3).createMask(8, 8, 0.5f, 0, false); }), expected("Effect::LineClipFilter"));
    EXPECT_EQ(message([] { wipe(0).createMask(8, 8, 0.5f, 4, false); }), expected("Effect::BokashiFilter"));
}

}  // namespace

}  // namespace clip_mask_test
