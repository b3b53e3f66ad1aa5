// The radial, directional and border blurs against line_blur_reference.py.
#include "effect/filter/BlurDirectionFilter.h"
#include "effect/filter/BlurFilter.h"
#include "effect/filter/BorderBlurFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "BlurReference.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"

namespace line_blur_filter_test {

namespace {

using ColorReference::registered;
using ShaderTest::Image;
using ShaderTest::Pixel;
using ShaderTest::readBack;
using ShaderTest::upload;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;

// What the reference script makes of image, with the values it printed after the size.
Image reference(const Image& image, const std::string& kind, const std::vector<double>& arguments,
                std::vector<double>& printed)
{
    // The request travels as text, each number in the stream's default six significant digits, so
    // 45.5 and -3.3 arrive as written. The script tells the arguments apart by position, so the
    // order in the callers' lists is part of the contract.
    std::ostringstream text;
    text << kind;
    for (double a : arguments) {
        text << ' ' << a;
    }
    return TestSupport::imageReference("line_blur_reference.py", image, text.str(), &printed);
}

// Sends each row through filterVideo and asks the script for the same blur. Size, sample count and
// centre shift are checked both against the table and against the script's printout, so an error
// shared by filter and script would still show.
TEST(RadialBlur, ExtentSamplesCentreAndPictureMatchTheReference)
{
    // The out fields give the size of the returned buffer. The shift fields are what the blur adds
    // to the view centre so that the picture stays in place when its sides grow unequally.
    struct Row {
        const char* name;
        int width, height;
        double range, x, y;
        bool fixed, frameBuffer;
        int outWidth, outHeight, samples;
        float shiftX, shiftY;
    };
    // A side grows by its distance from the blur centre times range / (100 - range), rounded. In
    // the second row the factor is 30 / 70: the left is 12 from the centre and grows by 5.14,
    // taken as 5, the right is 4 away and grows by 1.71, taken as 2. That gives 16 + 5 + 2 = 23
    // and a shift of (5 - 2) / 2 = 1.5. The last row has factor 4: 5.5 above and 2.5 below give 22
    // and 10, so the height is 40 and the shift 6.
    const Row rows[] = {
        {"100 x 100, 範囲 50: symmetric growth", 100, 100, 50, 0, 0, false, false, 200, 200, 70, 0, 0},
        {"centre moved right: the left grows more", 16, 12, 30, 4, 0, false, false, 23, 18, 10, 1.5f, 0},
        {"centre moved up and left", 16, 12, 45.5, -3.3, -2.2, false, false, 29, 22, 11, -2.5f, -2.0f},
        {"サイズ固定 keeps size and centre", 16, 12, 30, 4, 0, true, false, 16, 12, 10, 0, 0},
        {"the frame-buffer flag keeps size and centre", 100, 100, 50, 0, 0, false, true, 100, 100, 70, 0, 0},
        {"範囲 80 on a wide picture", 40, 8, 80, 0, 1.5, false, false, 200, 40, 40, 0, 6.0f},
    };
    Render::RenderVideoTargetObject context;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Image image = ShaderTest::fixture(7, row.width, row.height);
        auto blur = registered<Effect::BlurFilter>();
        blur->range.setValueAt(row.range, 0);
        blur->x.setValueAt(row.x, 0);
        blur->y.setValueAt(row.y, 0);
        blur->fixedSize.value = row.fixed;
        context.frameBuffer = row.frameBuffer;
        // filterVideo moves the centre in place and the context is shared by the rows, so the
        // start values are written again each time. Otherwise the shifts would add up from row to
        // row.
        context.view.centre[0] = 3.0f;
        context.view.centre[1] = -2.0f;
        context.view.centre[2] = 7.0f;
        Buffer out = blur->filterVideo(context, upload(image));
        // A wrong size ends the test here, before the pictures are compared pixel by pixel.
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(row.outWidth));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(row.outHeight));
        // Has to be read after the draw: the constants hold the count that the latest blur used.
        EXPECT_EQ(blur->resource()->constantData.sampleNum, row.samples);
        EXPECT_FLOAT_EQ(context.view.centre[0], 3.0f + row.shiftX);
        EXPECT_FLOAT_EQ(context.view.centre[1], -2.0f + row.shiftY);
        EXPECT_EQ(context.view.centre[2], 7.0f) << "only the centre pair moves";
        std::vector<double> printed;
        // The script knows one flag for a fixed extent, while the filter has two ways to ask for
        // it: its own item and the target's frame-buffer flag.
        const bool fixed = row.fixed || row.frameBuffer;
        const Image want = reference(image, "radial", {row.range, row.x, row.y, fixed ? 1.0 : 0.0}, printed);
        // Sample count, then the horizontal and vertical shift; the count is asserted because the
        // lines below index all three.
        ASSERT_EQ(printed.size(), 3u);
        EXPECT_EQ(want.width, row.outWidth);
        EXPECT_EQ(want.height, row.outHeight);
        EXPECT_EQ(printed[0], row.samples);
        EXPECT_FLOAT_EQ(static_cast<float>(printed[1]), row.shiftX);
        EXPECT_FLOAT_EQ(static_cast<float>(printed[2]), row.shiftY);
        ShaderTest::expectNear(readBack(*out), want, row.name, 3e-3f);
    }
}

// The routine reads its input without consuming it; a zero range gives a copy.
TEST(RadialBlur, RoutineLeavesItsInputAndCapsTheExtent)
{
    const Image image = ShaderTest::fixture(4, 16, 4);
    auto blur = registered<Effect::BlurFilter>();
    Buffer input = upload(image);
    // The two middle elements are handed over as the centre. The -1 on either side are guards,
    // checked at the end, that would show a write beyond the pair.
    float centre[4] = {-1.0f, 5.0f, 6.0f, -1.0f};
    // Range 0 with an off-centre x: there is nothing to blur, yet the caller must get a buffer of
    // its own, with the centre left alone.
    Buffer copy = blur->radialBlur(*input, centre[1], centre[2], 0.0f, 3.0f, 0.0f, false);
    ASSERT_NE(copy.get(), input.get());
    ShaderTest::expectNear(readBack(*copy), image, "範囲 0 copies");
    EXPECT_EQ(centre[1], 5.0f);

    // Far off centre at 95 %, the picture would grow past the largest texture.
    Buffer capped = blur->radialBlur(*input, centre[1], centre[2], 95.0f, 2000.0f, 0.0f, false);
    // The factor at 95 % is 95 / 5 = 19. The left side lies 2008 from the centre and would grow by
    // 38152, so the width stops at the limit. The height is far from it: 2 * 19 = 38 on each side
    // of 4 gives 80.
    EXPECT_EQ(capped->width, Media::ResourceBuffer::kMaxSize);
    EXPECT_EQ(capped->height, 80u);
    EXPECT_EQ(blur->resource()->constantData.sampleNum, 16);
    std::vector<double> printed;
    // Wanted for the printed numbers alone, so a blank picture of the same size will do and the
    // returned image is dropped.
    reference(ShaderTest::blank(16, 4), "radial", {95.0, 2000.0, 0.0, 0.0}, printed);
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_FLOAT_EQ(centre[1], 5.0f + static_cast<float>(printed[1]));
    EXPECT_FLOAT_EQ(centre[2], 6.0f + static_cast<float>(printed[2]));
    EXPECT_EQ(centre[0], -1.0f);
    EXPECT_EQ(centre[3], -1.0f);
    ShaderTest::expectNear(readBack(*input), image, "the input is left as it was");
}

// Blurs whose direct sum would read too many texels take the table of integrals along rays, or of
// the means of their segments where the picture drawn is much larger than the table, the pixels of
// short segments the direct sum counted texel by texel. Both tables forced here at sizes where the
// reference is quick, the picture must stay the direct sum's.
TEST(RadialBlur, TheTableGivesTheDirectSumsPicture)
{
    struct Row {
        const char* name;
        int width, height;
        double range, x, y;
        bool fixed;
    };
    const Row rows[] = {
        {"範囲 75 as the flash blurs", 160, 90, 75, 0, 0, false},
        {"範囲 75, the centre between texel corners", 160, 90, 75, 13.3, -7.6, false},
        {"範囲 20 on a wide picture", 400, 226, 20, 0, 0, false},
        {"範囲 50 and サイズ固定", 200, 120, 50, -20, 10, true},
        {"the centre right of the picture", 120, 80, 60, 90, 0, false},
        {"short segments only", 160, 90, 20, 4, 2, false},
    };
    // One filter serves all rows, and the thresholds below are set on its resource, where the
    // choice between direct sum and table is made.
    auto blur = registered<Effect::BlurFilter>();
    auto& common = *blur->resource();
    const std::uint64_t directReads = common.directReads;
    const double meanPixels = common.meanPixels;
    // With a limit of 0 reads, even the smallest blur here counts as too expensive for the direct
    // sum and goes to a table.
    common.directReads = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Image image = ShaderTest::photograph(3, row.width, row.height);
        // Uploaded once per row: radialBlur leaves its input as it was, so both passes can read
        // the same buffer.
        Buffer input = upload(image);
        std::vector<double> printed;
        // The direct sum does not depend on the table chosen, so one reference picture serves both
        // passes.
        const Image want = reference(image, "radial", {row.range, row.x, row.y, row.fixed ? 1.0 : 0.0}, printed);
        ASSERT_EQ(printed.size(), 3u);
        for (const bool means : {false, true}) {
            const std::string what = std::string(row.name) + (means ? ", the means" : ", the integrals");
            SCOPED_TRACE(what);
            // Each extreme settles the choice: 0 makes any drawn picture large enough for the
            // means, 1e9 is more pixels than any row here draws and keeps the integrals.
            common.meanPixels = means ? 0.0 : 1e9;
            float centre[2] = {0.0f, 0.0f};
            Buffer out = blur->radialBlur(*input, centre[0], centre[1], static_cast<float>(row.range),
                                          static_cast<float>(row.x), static_cast<float>(row.y), row.fixed);
            // Without this check a pass could read the other table and still match the picture,
            // leaving one of the two paths untested.
            EXPECT_EQ(common.meanTable, means) << "the table read";
            EXPECT_EQ(common.constantData.sampleNum, static_cast<int>(printed[0]));
            EXPECT_FLOAT_EQ(centre[0], static_cast<float>(printed[1]));
            EXPECT_FLOAT_EQ(centre[1], static_cast<float>(printed[2]));
            // The tables approximate the direct sum, so the pictures are judged by their overall
            // likeness instead of a per-pixel tolerance; the figure is printed so that a slow loss
            // of quality can be seen while the test still passes.
            const double psnr = ShaderTest::expectSamePicture(readBack(*out), want, what);
            std::printf("%s: %.1f dB\n", what.c_str(), psnr);
        }
    }
    // Puts the thresholds back so that the forced values do not stay in the resource after this
    // test.
    common.directReads = directReads;
    common.meanPixels = meanPixels;
}

// The extent grows alike on opposite sides here, so unlike the radial blur there is no centre
// shift to compare and the script prints the sample count alone.
TEST(DirectionalBlur, ExtentSamplesAndPictureMatchTheReference)
{
    struct Row {
        const char* name;
        int width, height;
        double range, angle;
        bool fixed, frameBuffer;
        int outWidth, outHeight, samples;
    };
    // Each side grows by the range times the sine (width) or cosine (height) of the angle, rounded
    // up. Range 7 at 30 degrees gives 3.5, so 4, and 6.06, so 7: 16 + 8 = 24 by 12 + 14 = 26. At
    // 90 degrees the float cosine is not quite 0 and still rounds up to 1 on each side, hence 102.
    // The samples follow the range, but stay between 5 and the picture's diagonal, which is 20 for
    // 16 x 12.
    const Row rows[] = {
        {"角度 0, 範囲 20 blurs vertically", 100, 100, 20, 0, false, false, 100, 140, 20},
        {"角度 90: the single-precision cosine grows the height by 2", 100, 100, 20, 90, false, false, 140, 102, 20},
        {"角度 30 on 16 x 12", 16, 12, 7, 30, false, false, 24, 26, 7},
        {"at least 5 samples", 16, 12, 2, -45, false, false, 20, 16, 5},
        {"範囲 above the diagonal: full growth, diagonal-many samples", 16, 12, 50, 0, false, false, 16, 112, 20},
        {"サイズ固定", 16, 12, 7, 30, true, false, 16, 12, 7},
        {"the frame-buffer flag", 16, 12, 7, 30, false, true, 16, 12, 7},
    };
    Render::RenderVideoTargetObject context;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Image image = ShaderTest::fixture(8, row.width, row.height);
        auto blur = registered<Effect::BlurDirectionFilter>();
        blur->range.setValueAt(row.range, 0);
        blur->angle.setValueAt(row.angle, 0);
        blur->fixedSize.value = row.fixed;
        context.frameBuffer = row.frameBuffer;
        Buffer out = blur->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(row.outWidth));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(row.outHeight));
        EXPECT_EQ(blur->resource()->constantData.sampleNum, row.samples);
        std::vector<double> printed;
        const bool fixed = row.fixed || row.frameBuffer;
        // The third argument is the ratio of the backward steps; 1.0 is a blur that reaches
        // equally far both ways, which is what filterVideo draws.
        const Image want = reference(image, "direction", {row.range, row.angle, 1.0, fixed ? 1.0 : 0.0}, printed);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0], row.samples);
        ShaderTest::expectNear(readBack(*out), want, row.name, 3e-3f);
    }
}

TEST(DirectionalBlur, RoutineStepsBackwardByTheRatioAndCopiesAtZero)
{
    const Image image = ShaderTest::fixture(2, 16, 12);
    auto blur = registered<Effect::BlurDirectionFilter>();
    Buffer input = upload(image);
    // Calls the routine directly to reach a ratio other than 1, here 0.5, which filterVideo's
    // items in the test above do not set.
    Buffer out = blur->directionBlur(*input, 6.0f, 120.0f, 0.5f, false);
    std::vector<double> printed;
    ShaderTest::expectNear(readBack(*out), reference(image, "direction", {6.0, 120.0, 0.5, 0.0}, printed),
                           "backward steps halved", 3e-3f);
    // The ratio and angle no longer matter at range 0, but the result must still be a separate
    // buffer, so that the caller may change it without touching the input.
    Buffer copy = blur->directionBlur(*input, 0.0f, 120.0f, 1.0f, false);
    ASSERT_NE(copy.get(), input.get());
    ShaderTest::expectNear(readBack(*copy), image, "範囲 0 copies");
    ShaderTest::expectNear(readBack(*input), image, "the input is left as it was");
}

// Cuts a rectangle out as a picture of its own, so that the inside can be compared without the
// faded rim. The rectangle has to lie within the image.
Image region(const Image& image, int left, int top, int width, int height)
{
    return ShaderTest::made(width, height, [&](int x, int y) { return image.at(left + x, top + y); });
}

// An opaque picture with a translucent band and a transparent hole, so both modes show.
Image borderPicture()
{
    Image image = ShaderTest::fixture(6, 24, 18);
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 24; ++x) {
            Pixel& p = image(x, y);
            // The hole covers x 14 to 17 and y 6 to 9, the band is the whole of row 3, and
            // everything else is opaque.
            const float alpha = x >= 14 && x < 18 && y >= 6 && y < 10 ? 0.0f : (y == 3 ? 0.5f : 1.0f);
            // Divides by the old alpha to get the plain colour, then multiplies by the new one, so
            // the pixel stays premultiplied. The lower bound of 1e-3 avoids a division by zero in
            // transparent pixels. The whole right side is evaluated before p changes, so each p[3]
            // in it is still the old alpha.
            p = {p[0] / std::max(p[3], 1e-3f) * alpha, p[1] / std::max(p[3], 1e-3f) * alpha,
                 p[2] / std::max(p[3], 1e-3f) * alpha, alpha};
            for (float& c : p) {
                c = ShaderTest::quantised(std::min(c, 1.0f));
            }
        }
    }
    return image;
}

TEST(BorderBlur, BothModesMatchTheReferenceAndKeepTheSize)
{
    struct Row {
        const char* name;
        double range, aspect;
        bool alpha;
    };
    const Row rows[] = {
        {"edge fade, 範囲 5", 5, 0, false},
        {"edge fade, 縦横比 100: left and right only", 5, 100, false},
        {"edge fade, 縦横比 -60", 7, -60, false},
        {"edge fade, 範囲 0 copies", 0, 0, false},
        {"alpha boundaries, 範囲 3", 3, 0, true},
        {"alpha boundaries, 縦横比 50", 4, 50, true},
        {"alpha boundaries, 範囲 0", 0, 0, true},
    };
    const Image image = borderPicture();
    Render::RenderVideoTargetObject context;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto blur = registered<Effect::BorderBlurFilter>();
        blur->range.setValueAt(row.range, 0);
        blur->aspect.setValueAt(row.aspect, 0);
        blur->blurAlpha.value = row.alpha;
        Buffer out = blur->filterVideo(context, upload(image));
        ASSERT_EQ(out->width, 24u);
        ASSERT_EQ(out->height, 18u);
        std::vector<double> printed;
        // The script takes the aspect as a fraction: -60 is passed as -0.6.
        const Image want =
            reference(image, "border", {row.range, row.aspect * 0.01, row.alpha ? 1.0 : 0.0}, printed);
        const Image got = readBack(*out);
        ShaderTest::expectNear(got, want, row.name, 3e-3f);
        if (!row.alpha && row.range == 5 && row.aspect == 0) {
            // Corners vanish, the inside is untouched; rounded: the corner's diagonal fades more than its sides.
            EXPECT_EQ(got.at(0, 0)[3], 0.0f);
            EXPECT_EQ(got.at(23, 17)[3], 0.0f);
            // Range 5 reaches five pixels in from each edge, which leaves 24 - 10 = 14 by 18 - 10
            // = 8 pixels untouched.
            ShaderTest::expectNear(region(image, 5, 5, 14, 8), region(got, 5, 5, 14, 8), "inside");
            // Both pixels are opaque in the source and two from the left edge, but (2, 2) is also
            // two from the top, so it takes the fade of both edges.
            EXPECT_LT(got.at(2, 2)[3], got.at(2, 12)[3]);
        }
        if (!row.alpha && row.aspect == 100) {
            EXPECT_NEAR(got.at(12, 0)[3], image.at(12, 0)[3], 1e-3f) << "no fade at the top";
            EXPECT_LT(got.at(0, 12)[3], 0.1f) << "fade at the left";
        }
        // With no blur left, the mode comes down to a threshold on alpha. The two pixels are
        // neighbours, one in the half-transparent row and one just below it, so the second also
        // shows that nothing spreads across the boundary.
        if (row.alpha && row.range == 0) {
            EXPECT_EQ(got.at(5, 3)[3], 0.0f) << "alpha 0.5 vanishes";
            EXPECT_EQ(got.at(5, 4), image.at(5, 4)) << "opaque stays";
        }
    }
}

}  // namespace

}  // namespace line_blur_filter_test
