/*
 * Checks the resize and deinterlace filters for output size, texel values and buffer identity.
 * Helpers set up one filter, run it on an uploaded picture and hand back the result, which most
 * tests compare with the output of a reference script given matching arguments. Resizing has three
 * outcomes that callers must tell apart: a new image, the input buffer itself when the size does
 * not change, and a null pointer when a side rounds to zero. Deinterlacing is expected to give a
 * new image of the same size.
 */
#include "effect/filter/DeinterlaceFilter.h"
#include "effect/filter/ResizeFilter.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>

#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/BlurReference.h"
#include "tests/effect/filter/ColorReference.h"

namespace {

using ShaderTest::Image;

// With pixels set, x and y are target sizes in pixels instead of percentages, and scale still
// applies on top: 64 x 32 at 50 gives 32 x 16.
struct ResizeValues {
    double scale = 100.0;
    double x = 100.0;
    double y = 100.0;
    bool nearest = false;
    bool pixels = false;
};

// Takes over the image and may return null. Filter and context are gone when the caller reads the
// result, so the buffer must not depend on them.
std::unique_ptr<Media::ResourceBuffer> resizedBy(const ResizeValues& size, std::unique_ptr<Media::ResourceBuffer>&& image)
{
    ShaderTest::shared();
    Effect::ResizeFilter filter;
    filter.scale.setValueAt(size.scale, 0);
    filter.x.setValueAt(size.x, 0);
    filter.y.setValueAt(size.y, 0);
    filter.noInterpolation.value = size.nearest;
    filter.pixelSize.value = size.pixels;
    Render::RenderVideoTargetObject context;
    return filter.filterVideo(context, std::move(image));
}

std::string floatArguments(std::initializer_list<double> values)
{
    std::ostringstream text;
    // Nine significant digits are enough to carry a float through text unchanged, so the script
    // works with the same scale as the filter.
    text << std::setprecision(9);
    for (const double v : values) {
        // The space goes in front so that the list can follow the command word directly.
        text << ' ' << v;
    }
    return text.str();
}

// The filter's picture of size width x height against size_reference.py's of the arguments.
void expectResizeReference(const ResizeValues& size, const Image& picture, int width, int height,
                     const std::string& arguments)
{
    auto out = resizedBy(size, ShaderTest::upload(picture));
    // A fatal failure leaves this helper only; the calling test goes on with its next case.
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, static_cast<std::uint32_t>(width));
    ASSERT_EQ(out->height, static_cast<std::uint32_t>(height));
    ShaderTest::expectNear(ShaderTest::readBack(*out),
                           TestSupport::imageReference("size_reference.py", picture, arguments), arguments);
}

TEST(ResizeFilter, BothKernelsMatchTheSeparableReference)
{
    struct Case {
        const char* name;
        ResizeValues size;
        int width, height;
    };
    // 16 x 12 texels; 0.37 leaves a last output whose cover runs past the last texel.
    const Case cases[] = {
        {"0.37 both", {37, 100, 100}, 6, 4},
        {"0.5 both: pairs", {50, 100, 100}, 8, 6},
        {"1.5 both", {150, 100, 100}, 24, 18},
        {"3 both", {300, 100, 100}, 48, 36},
        {"x 0.37 only", {100, 37, 100}, 6, 12},
        {"y 3 only", {100, 100, 300}, 16, 36},
        {"x 1.5, y 0.5", {100, 150, 50}, 24, 6},
        {"x 3 at 50 %: 1.5, y 0.37", {50, 300, 74}, 24, 4},
    };
    const Image picture = ShaderTest::fixture(4, 16, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factors are multiplied as doubles and cut to float once at the end. Scale 50 with x
        // 300 and y 74 gives 1.5 and 0.37.
        const auto f = c.size.scale * 0.01;
        const auto sx = static_cast<float>(f * (c.size.x * 0.01));
        const auto sy = static_cast<float>(f * (c.size.y * 0.01));
        expectResizeReference(c.size, picture, c.width, c.height,
                        "resize" + floatArguments({sx, sy, 1.0 * c.width, 1.0 * c.height}));
    }
}

TEST(ResizeFilter, WithoutInterpolationEachPixelTakesTheTexelUnderItsCentre)
{
    struct Case {
        const char* name;
        double scale;
        int width, height;
    };
    // Halves round up: 15 and 11 at 150 % are 22.5 and 16.5, giving 23 x 17. The script is told
    // just the sizes, so texels are picked by the ratio of sizes, 6 / 15 = 0.4 at 37 %, and not by
    // the percentage.
    const Case cases[] = {{"200 %", 200, 30, 22}, {"37 %", 37, 6, 4}, {"150 %", 150, 23, 17}};
    const Image picture = ShaderTest::fixture(6, 15, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectResizeReference({c.scale, 100, 100, true}, picture, c.width, c.height,
                        "nearest " + std::to_string(c.width) + ' ' + std::to_string(c.height));
    }
}

TEST(ResizeFilter, SizesFromPercentagesAndPixels)
{
    struct Case {
        const char* name;
        ResizeValues size;
        int fromWidth, fromHeight;
        int width, height;  // 0: no image
    };
    // One side that rounds to zero is enough for no image: 4 rows at 10 % are 0.4 and vanish, at
    // 13 % they are 0.52 and leave one row. In pixel mode the source size does not matter, and
    // 1919.5 x 1080.4 becomes 1920 x 1080.
    const Case cases[] = {
        {"50 % of 101 rounds away from zero", {50, 100, 100}, 101, 3, 51, 2},
        {"pixels from a small image", {100, 1920, 1080, false, true}, 7, 5, 1920, 1080},
        {"pixels from an odd one", {100, 1919.5, 1080.4, false, true}, 33, 17, 1920, 1080},
        {"pixels without interpolation", {100, 1920, 1080, true, true}, 13, 9, 1920, 1080},
        {"pixels at 50 %", {50, 64, 32, false, true}, 9, 9, 32, 16},
        {"scale 0", {0, 100, 100}, 8, 8, 0, 0},
        {"X 0", {100, 0, 100}, 8, 8, 0, 0},
        {"below one pixel", {100, 100, 10}, 8, 4, 0, 0},
        {"just one pixel", {100, 100, 13}, 8, 4, 8, 1},
        {"pixels 0", {100, 0, 10, false, true}, 8, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = resizedBy(c.size, ShaderTest::upload(ShaderTest::fixture(1, c.fromWidth, c.fromHeight)));
        if (c.width == 0) {
            // Null is the expected answer here, so the size checks below must be skipped.
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_TRUE(out);
        EXPECT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(out->height, static_cast<std::uint32_t>(c.height));
    }
}

TEST(ResizeFilter, ScaleOneReturnsTheInputItself)
{
    // Four ways to arrive at the same size: the defaults, 0.5 * 2 = 1, a pixel size equal to the
    // 12 x 10 input, and no interpolation at 100 %.
    for (const ResizeValues& size : {ResizeValues{}, ResizeValues{50, 200, 200}, ResizeValues{100, 12, 10, false, true}, ResizeValues{100, 100, 100, true}}) {
        auto image = ShaderTest::upload(ShaderTest::fixture(2, 12, 10));
        const Media::ResourceBuffer* given = image.get();
        EXPECT_EQ(resizedBy(size, std::move(image)).get(), given);
    }
}

Image deinterlacedBy(int method, const Image& picture)
{
    auto filter = ColorReference::registered<Effect::DeinterlaceFilter>();
    filter->method.value = method;
    Render::RenderVideoTargetObject context;
    auto image = ShaderTest::upload(picture);
    const Media::ResourceBuffer* given = image.get();
    auto out = filter->filterVideo(context, std::move(image));
    // Even where rows keep their values, the filter must not hand back its input.
    EXPECT_NE(out.get(), given) << "a new image";
    return ShaderTest::readBack(*out);
}

TEST(DeinterlaceFilter, EachMethodMatchesTheRowReference)
{
    struct Case {
        const char* name;
        int method;
        int width, height;
    };
    // Both parities of the height are run for methods 0 and 1, as the last row has no neighbour
    // below it. A single row has none on either side.
    const Case cases[] = {
        {"奇数, odd count: the last row rebuilt from itself", 0, 9, 7},
        {"偶数", 1, 9, 7},
        {"奇数, even count", 0, 5, 8},
        {"偶数, even count: the last row rebuilt from itself", 1, 5, 8},
        {"二重化", 2, 9, 7},
        {"二重化 of one row", 2, 6, 1},
        {"奇数 of one row", 0, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image picture = ShaderTest::fixture(8, c.width, c.height);
        const Image got = deinterlacedBy(c.method, picture);
        ASSERT_EQ(got.width, c.width);
        ASSERT_EQ(got.height, c.height);
        ShaderTest::expectNear(got, TestSupport::imageReference("size_reference.py", picture,
                                                                "deinterlace " + std::to_string(c.method)),
                               "rows");
    }
}

// Works out the expected rows in place, without the script, so an error in the script cannot hide
// one in the filter. Three rows are the fewest that give row 1 a neighbour on both sides.
TEST(DeinterlaceFilter, OddKeepsRowZeroAndRebuildsRowOneFromItsNeighbours)
{
    const Image picture = ShaderTest::fixture(3, 4, 3);
    const Image got = deinterlacedBy(0, picture);
    for (int x = 0; x < 4; ++x) {
        const ShaderTest::Pixel mean = ShaderTest::mix(picture.at(x, 0), picture.at(x, 2), 0.5f);
        for (std::size_t ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(got.at(x, 0)[ch], picture.at(x, 0)[ch], 1e-3f);
            // The averaged row gets twice the tolerance of the rows that are kept.
            EXPECT_NEAR(got.at(x, 1)[ch], mean[ch], 2e-3f);
            EXPECT_NEAR(got.at(x, 2)[ch], picture.at(x, 2)[ch], 1e-3f);
        }
    }
}

}  // namespace
