/*
 * Checks the lens blur, in which the alpha of a drawn figure serves as the weights of the mean,
 * against a reference script. kernelOf draws the figure at the tap count tapsOf works out,
 * lensReference sends the picture and that kernel to the script, and the tests compare the answer
 * with bokehBlur on the plain picture or with filterVideo, which blurs in an exponential domain.
 * Large sizes go through a reduced copy, and a kernel seen before goes through a shader written
 * for it, so both roads are run. The remaining tests cover range 0, the background as a kernel and
 * figures that don't exist.
 */
#include "effect/filter/BokehFilter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Singleton.h"
#include "media/resource/ResourceService.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"
#include "tests/effect/filter/BlurReference.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// Shape numbers as createFigure and the filter's shape setting take them. Shape 0 differs from the
// others: its kernel has the size of the scene, not of the tap count.
constexpr std::int32_t kBackground = 0;
constexpr std::int32_t kCircleShape = 1;
constexpr std::int32_t kTriangle = 3;
constexpr std::int32_t kStar = 6;

Resource::FigureList& figureList()
{
    ShaderTest::shared();
    return System::Singleton<Resource::ResourceService>::getInstance()->figures;
}

// Kernel taps per side: the diameter, or the reduced count past 80.
int tapsOf(int size)
{
    // The full side is the centre plus size texels each way. Size 39 gives e = 79 and keeps 79
    // taps; size 40 gives e = 81, t = 2 and (2 + 81) / 2 = 41 taps; size 45 gives e = 91 and 46
    // taps.
    const int e = 2 * size + 1;
    const int t = e / 80 + 1;
    return e <= 80 ? e : (t + e) / t;
}

// The kernel the filter draws, read back for the reference.
Image kernelOf(std::int32_t shape, int size, const Resource::FrameReference& frame)
{
    const auto side = static_cast<std::uint32_t>(tapsOf(size));
    // Only the alpha of the opaque black figure matters, as it becomes the weight of a tap.
    return ShaderTest::readBack(*figureList().createFigure(shape, frame, side, side, {0, 0, 0, 1}, 65536.0f, false));
}

// Bright and dark texels, a transparent hole and an opaque corner.
Image lensPicture(int width, int height)
{
    Image image = ShaderTest::fixture(6, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x >= 4 && x < 7 && y >= 3 && y < 6) {
                image(x, y) = {0, 0, 0, 0};
            } else if (x < 3 && y < 3) {
                image(x, y) = {1, 0.875f, 0.25f, 1};
            }
        }
    }
    return image;
}

// The reference of the lens blur with the kernel's alpha as weights (written to a file beside the
// picture's); base 0 blurs the plain picture, others in the exponential domain of the base.
Image lensReference(const Image& image, int size, bool fixed, float base, const Image& kernel)
{
    // The process id keeps the kernels of test processes running at the same time apart.
    const auto path = std::filesystem::temp_directory_path() / ("lens_kernel_" + std::to_string(::getpid()) + ".raw");
    {
        // The inner block closes the stream, so the kernel is fully on disk before the script
        // opens it.
        std::ofstream file(path, std::ios::binary);
        for (const Pixel& p : kernel.pixels) {
            file.write(reinterpret_cast<const char*>(p.data()), sizeof(float) * 4);
        }
    }
    // The arguments after "lens" are the size, 1 for a kept size or 0 for a grown one, the base,
    // the kernel's file and its two sides. The script needs the sides because the raw file holds
    // nothing but pixels.
    const Image want = TestSupport::imageReference(
        "filter_reference.py", image,
        "lens " + std::to_string(size) + (fixed ? " 1 " : " 0 ") + std::to_string(base) + ' ' + path.string() + ' '
            + std::to_string(kernel.width) + ' ' + std::to_string(kernel.height));
    std::filesystem::remove(path);
    return want;
}

TEST(BokehFilter, BokehBlurIsTheMeanWeightedByKernelAlpha)
{
    struct Case {
        const char* name;
        int width, height;
        int size;
        bool fixed;
        std::int32_t shape;
        int wantWidth, wantHeight;
    };
    // A growing case adds 2 * size to each side: size 40 makes 16 x 12 into 96 x 92. In the last
    // case a copy padded by 5 on both sides would be 16390 texels wide.
    const Case cases[] = {
        {"円 5 grows", 16, 12, 5, false, kCircleShape, 26, 22},
        {"円 5 fixed clamps", 16, 12, 5, true, kCircleShape, 16, 12},
        {"三角形 3, rows below first", 16, 12, 3, false, kTriangle, 22, 18},
        {"星型 4 fixed", 16, 12, 4, true, kStar, 16, 12},
        {"円 1", 16, 12, 1, false, kCircleShape, 18, 14},
        {"円 39 fixed: full resolution", 16, 12, 39, true, kCircleShape, 16, 12},
        {"円 40: reduced by 2, border sampler", 16, 12, 40, false, kCircleShape, 96, 92},
        {"円 40 fixed: reduced by 2, clamped sampler", 16, 12, 40, true, kCircleShape, 16, 12},
        {"円 45 on an odd size", 17, 13, 45, true, kCircleShape, 17, 13},
        {"円 5 fixed, too wide to pad: tap by tap", 16380, 3, 5, true, kCircleShape, 16380, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = lensPicture(c.width, c.height);
        const Image kernel = kernelOf(c.shape, c.size, {});
        // One reference serves both rounds, since the road taken must not change the picture
        // beyond the tolerance.
        const Image want = lensReference(image, c.size, c.fixed, 0.0f, kernel);
        // A kernel met again is read by the shader written for it.
        for (const char* road : {"met first", "met again"}) {
            SCOPED_TRACE(road);
            auto filter = ColorReference::registered<Effect::BokehFilter>();
            auto out = filter->bokehBlur(ShaderTest::upload(image), nullptr, c.shape, c.size, c.fixed);
            ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.wantWidth));
            ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.wantHeight));
            EXPECT_EQ(filter->resource()->constantData.sampleNum, tapsOf(c.size));
            ShaderTest::expectNear(ShaderTest::readBack(*out), want, c.name, 3e-3f);
        }
    }
    // Read through a newly made filter, so the record of kernels has to live in the shared
    // resource and not in the instance that drew them. It is looked at after the loop, when each
    // kernel has come up twice.
    const auto& written = ColorReference::registered<Effect::BokehFilter>()->resource()->written;
    EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](const auto& entry) { return entry.second != nullptr; }))
        << "kernels met twice are read by written shaders";
}

TEST(BokehFilter, TheSwitchToTheReducedPathLiesBetween39And40)
{
    auto filter = ColorReference::registered<Effect::BokehFilter>();
    filter->bokehBlur(ShaderTest::upload(lensPicture(8, 8)), nullptr, kCircleShape, 39, true);
    EXPECT_EQ(filter->resource()->constantData.sampleNum, 79) << "e = 79 at full resolution";
    filter->bokehBlur(ShaderTest::upload(lensPicture(8, 8)), nullptr, kCircleShape, 40, true);
    EXPECT_EQ(filter->resource()->constantData.sampleNum, 41) << "e = 81 reduced by 2";
    // One tap steps over two texels of a picture 8 wide, in texture coordinates.
    EXPECT_FLOAT_EQ(filter->resource()->constantData.step[0], 2.0f / 8.0f);
    // An odd side rounds up so that the last column and row are kept: 17 becomes 9 and 13 becomes
    // 7.
    auto reduced = filter->reduce(ShaderTest::upload(lensPicture(17, 13)), 2);
    EXPECT_EQ(reduced->width, 9u);
    EXPECT_EQ(reduced->height, 7u);
}

// The base is 1 + 0.15 * strength, so 32 gives 5.8, 12.5 gives 2.875 and 0 gives 1. The
// frame-buffer flag acts like the fixed size, which is why the reference gets either of them as
// fixed. No shape is set here, and the reference uses the circle.
TEST(BokehFilter, FilterRunsInTheExponentialDomainWithGoldenSizes)
{
    struct Case {
        const char* name;
        double range, strength;
        bool fixed, frameBuffer;
        int wantSize;
    };
    const Case cases[] = {
        {"範囲 5 grows 100 x 100 to 110 x 110", 5, 32, false, false, 110},
        {"サイズ固定 keeps 100 x 100", 5, 32, true, false, 100},
        {"the frame-buffer flag keeps the size", 5, 12.5, false, true, 100},
        {"光の強さ 0 still blurs through the pair", 3, 0, false, false, 106},
    };
    const Image image = lensPicture(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = ColorReference::registered<Effect::BokehFilter>();
        filter->range.setValueAt(c.range, 0);
        filter->lightStrength.setValueAt(c.strength, 0);
        filter->fixedSize.value = c.fixed;
        Render::RenderVideoTargetObject context;
        context.frameBuffer = c.frameBuffer;
        const Image got = ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(image)));
        ASSERT_EQ(got.width, c.wantSize);
        ASSERT_EQ(got.height, c.wantSize);
        const int size = static_cast<int>(c.range);
        const Image kernel = kernelOf(kCircleShape, size, {});
        // 光の強さ 0 still takes e^(1 + rgb) and back, with base 1.
        const float base = 1.0f + 0.15f * static_cast<float>(c.strength);
        const Image want = lensReference(image, size, c.fixed || c.frameBuffer, base, kernel);
        ShaderTest::expectNear(got, want, c.name, 6e-3f);
        for (const Pixel& p : got.pixels) {
            for (float channel : p) {
                ASSERT_TRUE(std::isfinite(channel) && channel >= 0.0f) << "margins finite and not negative";
            }
        }
        if (!c.fixed && !c.frameBuffer) {
            // At range 5 the nearest texel of the picture lies at (5, 5), about 7.07 away and so
            // beyond the circle. The comparison is exact: the way back from the exponential domain
            // has to give plain zero.
            EXPECT_EQ(got.at(0, 0), (Pixel{0, 0, 0, 0})) << "a corner no tap reaches";
        }
    }
}

TEST(BokehFilter, WideRowsKeepDarkRunsBesideBrightOnesAtTheStrongestLight)
{
    // Rows wider than a block of the row sums, a kernel run across a block's edge, and white far
    // along the row before black: at 光の強さ 60 white weighs e^10 times black.
    const int width = 300;
    const int height = 20;
    Image image = lensPicture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // White cells of 7 x 5 alternate with the lens picture on the left half, and the right
            // half is nearly black. A float holds about seven digits, so a sum carried along the
            // whole row past weights near 22026 would blur the small terms that follow.
            if (x < 150 && (x / 7 + y / 5) % 2 == 0) {
                image(x, y) = {1, 1, 1, 1};
            } else if (x >= 150) {
                image(x, y) = {0, 0, 0.0625f * static_cast<float>(x % 3), 1};
            }
        }
    }
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "サイズ固定" : "grown");
        auto filter = ColorReference::registered<Effect::BokehFilter>();
        filter->range.setValueAt(20, 0);
        filter->lightStrength.setValueAt(60, 0);
        filter->fixedSize.value = fixed;
        Render::RenderVideoTargetObject context;
        const Image got = ShaderTest::readBack(*filter->filterVideo(context, ShaderTest::upload(image)));
        // Base 10 is 1 + 0.15 * 60.
        const Image want = lensReference(image, 20, fixed, 10.0f, kernelOf(kCircleShape, 20, {}));
        ShaderTest::expectNear(got, want, "wide rows", 6e-3f);
    }
}

// Unlike a filter that returns its input at range 0, this one still converts there and back, and
// the picture has to survive the trip.
TEST(BokehFilter, RangeZeroStillRunsTheExponentialPair)
{
    auto filter = ColorReference::registered<Effect::BokehFilter>();
    filter->range.setValueAt(0, 0);
    const Image image = lensPicture(16, 12);
    auto input = ShaderTest::upload(image);
    // A weak pointer watches the texture without keeping it alive, so it expires once the filter
    // has let go of the input.
    const std::weak_ptr<Platform::Gpu::Texture> texture = input->texture;
    Render::RenderVideoTargetObject context;
    auto out = filter->filterVideo(context, std::move(input));
    EXPECT_TRUE(texture.expired()) << "the input went into the pair";
    ShaderTest::expectNear(ShaderTest::readBack(*out), image, "the picture back", 3e-3f);
}

TEST(BokehFilter, BackgroundIsReadAtItsTopLeftCorner)
{
    const Image image = lensPicture(16, 12);
    // Size 4 has 9 x 9 taps: the first scene is larger than that and the second smaller, so the
    // kernel is once cut off and once too short.
    for (const auto& [width, height] : {std::pair{64, 48}, std::pair{3, 2}}) {
        SCOPED_TRACE(::testing::Message() << "scene " << width << " x " << height);
        Edit::Scene scene(0, 0);
        scene.width = width;
        scene.height = height;
        auto filter = ColorReference::registered<Effect::BokehFilter>();
        auto out = filter->bokehBlur(ShaderTest::upload(image), &scene, kBackground, 4, false);
        const Image kernel = kernelOf(kBackground, 4, {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
        ASSERT_EQ(kernel.width, width) << "drawn at the scene's size";
        const Image want = lensReference(image, 4, false, 0.0f, kernel);
        ShaderTest::expectNear(ShaderTest::readBack(*out), want, "corner", 3e-3f);
    }
}

TEST(BokehFilter, AFigureThatIsGoneReturnsTheInputBufferItself)
{
    Render::RenderVideoTargetObject context;
    const auto count = static_cast<std::int32_t>(figureList().entries.size());
    // One past the last entry, far past it, and below zero.
    for (std::int32_t shape : {count, count + 40, -1}) {
        auto filter = ColorReference::registered<Effect::BokehFilter>();
        filter->shape.value = shape;
        auto image = ShaderTest::upload(lensPicture(16, 12));
        Media::ResourceBuffer* input = image.get();
        EXPECT_EQ(filter->filterVideo(context, std::move(image)).get(), input) << "形状 " << shape;
    }
    // Without a scene the background has no size and so no kernel: the blur leaves the picture.
    auto filter = ColorReference::registered<Effect::BokehFilter>();
    // Calls bokehBlur directly, as the missing scene is an argument there.
    auto image = ShaderTest::upload(lensPicture(16, 12));
    Media::ResourceBuffer* input = image.get();
    EXPECT_EQ(filter->bokehBlur(std::move(image), nullptr, kBackground, 4, false).get(), input);
}

}  // namespace
