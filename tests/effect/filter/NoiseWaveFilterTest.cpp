/*
 * The raster, noise and quake filters are run at chosen times and compared with a Python reference
 * or with values worked out by hand. LocalTime supplies the scene, object and clock that each
 * filterVideo() call reads. Raster and noise results are read back as pictures, and the reference
 * gets the same noise textures through raw files written on first use. The quake filter leaves the
 * picture alone, so its tests read the shift it adds to the view position. Further tests cover
 * output size, buffer reuse, seeds and shader loading.
 */
#include "effect/filter/NoiseFilter.h"
#include "effect/filter/QuakeFilter.h"
#include "effect/filter/RasterFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/SeededRandom.h"
#include "effect/filter/FilterPass.h"
#include "media/resource/NoiseTexture.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/effect/PythonReference.h"
#include "tests/effect/filter/BlurReference.h"
#include "tests/effect/filter/ColorReference.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// An object over frames 0-299 of a 30 fps scene, t seconds in.
struct LocalTime {
    // The context points at this struct's own scene, so a LocalTime has to outlive the filter
    // call, and a copy would still point at the scene of the original. Time keeps its fraction
    // while frame drops it: 0.35 seconds becomes time 10.5 and frame 10.
    explicit LocalTime(double seconds, bool frameBuffer = false)
    {
        context.scene = &scene;
        context.object = object;
        context.time = seconds * 30.0;
        context.frame = static_cast<std::int32_t>(context.time);
        context.frameBuffer = frameBuffer;
    }
    Edit::Scene scene{1, 1};
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 299);
    Render::RenderVideoTargetObject context;
};

// The values of a noise texture in a file for the reference, in the test's own folder; made once.
std::string textureFile(const char* name, const std::vector<float>& values)
{
    // QV_TEST_TMP has to be set for the run, since getenv gives null otherwise and a path cannot
    // be built from null.
    const auto path = std::filesystem::path(std::getenv("QV_TEST_TMP")) / name;
    // The floats are written raw, in the machine's own byte order and with no header. The stream
    // is a temporary that closes at the end of this statement, so the file is complete before its
    // path is handed to the reference.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(values.data()),
                                                static_cast<std::streamsize>(values.size() * sizeof(float)));
    return path.string();
}

const std::string& smoothFile()
{
    // The static is filled on the first call, so the texture is built and written only when a test
    // asks for it, and the returned reference stays valid for the whole run.
    static const std::string path = textureFile("smooth_noise.raw", Resource::makeSmoothNoise());
    return path;
}

const std::string& uniformFile()
{
    static const std::string path = textureFile("uniform_noise.raw", Resource::makeShuffledRamp());
    return path;
}

std::string joined(const std::vector<double>& values)
{
    std::ostringstream text;
    // Seventeen significant digits let a double survive the trip through text unchanged, so the
    // reference computes from the same inputs as the filter. Each value brings its own leading
    // space, which lets the result follow the command word directly: 0.5 and 2 give " 0.5 2".
    text.precision(17);
    for (const double v : values) {
        text << ' ' << v;
    }
    return text.str();
}

// --- "ラスター" ---

struct RasterCase {
    const char* name;
    int width, height;
    // In order: the filter's width, height and cycle, then the time in seconds.
    double a, b, period, t;
    bool vertical, random, frameBuffer;
};

Image rastered(const Image& image, const RasterCase& c)
{
    auto filter = ColorReference::registered<Effect::RasterFilter>();
    filter->width.setValueAt(c.a, 0);
    filter->height.setValueAt(c.b, 0);
    filter->cycle.setValueAt(c.period, 0);
    filter->vertical.value = c.vertical;
    filter->randomAmplitude.value = c.random;
    LocalTime at(c.t, c.frameBuffer);
    return ShaderTest::readBack(*filter->filterVideo(at.context, ShaderTest::upload(image)));
}

TEST(RasterFilter, MatchesTheReferenceInBothOrientations)
{
    // 16 rows at 高さ 7 make C / b the unsigned 2; a negative 周期 late enough makes the random
    // shaders' indices negative, which read 0 only when the remainder keeps the dividend's sign.
    const RasterCase cases[] = {
        {"plain across", 24, 16, 5, 7, 1, 0.4, false, false, false},
        {"plain down", 24, 16, 5, 7, 1, 0.4, true, false, false},
        {"steep plain across", 20, 12, 9, 4, 0.5, 0, false, false, false},
        {"standing wave down", 12, 20, 3, 6, 0, 1.3, true, false, false},
        {"backwards across", 24, 16, 4, 7, -1.5, 0.7, false, false, false},
        {"random across", 24, 16, 6, 7, 1, 0.4, false, true, false},
        {"random down", 24, 16, 6, 7, 1, 0.4, true, true, false},
        {"random, negative indices, across", 24, 16, 6, 7, -2, 3, false, true, false},
        {"random, negative indices, down", 16, 24, 6, 7, -2, 3, true, true, false},
        {"frame buffer across", 24, 16, 5, 7, 1, 0.4, false, false, true},
        {"frame buffer down, random", 24, 16, 5, 7, 1, 0.4, true, true, true},
    };
    for (const RasterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = ShaderTest::fixture(5, c.width, c.height);
        std::ostringstream arguments;
        // The order of the arguments is a contract with the script. The booleans print as 0 or 1,
        // and the smooth noise file is passed even for the plain cases.
        arguments << "raster " << c.a << ' ' << c.b << ' ' << c.period << ' ' << c.t << ' ' << c.vertical << ' '
                  << c.random << ' ' << c.frameBuffer << ' ' << smoothFile();
        const Image want = TestSupport::imageReference("noise_reference.py", image, arguments.str());
        const Image got = rastered(image, c);
        // The output can be larger than the input, so the sizes are asserted before any texels are
        // compared.
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        ShaderTest::expectNear(got, want, c.name);
    }
}

TEST(RasterFilter, GrowsByTheWidthOnBothSidesUnlessOnTheFrame)
{
    struct Case {
        bool vertical, frameBuffer;
        int width, height;
    };
    // A width of 20 adds 20 pixels at both ends of one axis: 200 + 40 = 240 across, or 100 + 40 =
    // 140 down. With frameBuffer set the picture keeps its size in both orientations.
    const Case cases[] = {{false, false, 240, 100}, {true, false, 200, 140}, {false, true, 200, 100},
                          {true, true, 200, 100}};
    auto filter = ColorReference::registered<Effect::RasterFilter>();
    filter->width.setValueAt(20, 0);
    for (const Case& c : cases) {
        filter->vertical.value = c.vertical;
        LocalTime at(0, c.frameBuffer);
        auto out = filter->filterVideo(at.context, ShaderTest::upload(ShaderTest::fixture(2, 200, 100)));
        EXPECT_EQ(out->width, static_cast<std::uint32_t>(c.width)) << c.vertical << c.frameBuffer;
        EXPECT_EQ(out->height, static_cast<std::uint32_t>(c.height)) << c.vertical << c.frameBuffer;
    }
    // Three settings that leave nothing to do: a width of 0, a width of 0.4, which is too small to
    // count, and a usable width of 20 with a height of 0. vertical is still true here from the
    // last case above.
    for (const double a : {0.0, 0.4, 20.0}) {
        filter->width.setValueAt(a, 0);
        filter->height.setValueAt(a == 20.0 ? 0.0 : 100.0, 0);
        LocalTime at(0);
        auto image = ShaderTest::upload(ShaderTest::fixture(2, 20, 10));
        // The address is taken before the buffer is moved away. Getting the same address back
        // shows that the filter returned its input instead of a new buffer.
        Media::ResourceBuffer* input = image.get();
        EXPECT_EQ(filter->filterVideo(at.context, std::move(image)).get(), input) << "横幅 " << a;
    }
}

// --- "ノイズ" ---

struct NoiseCase {
    const char* name;
    // Strength is a percentage that may pass 100: 150 is the level 1.5 named in the cases.
    double strength, threshold;
    int mode, type, seed;
    double speedX, speedY, change, cycleX, cycleY, t;
};

// Sets every field of the case except t, which belongs to the context and is applied by the caller
// through LocalTime.
std::shared_ptr<Effect::NoiseFilter> noiseOf(const NoiseCase& c)
{
    auto filter = ColorReference::registered<Effect::NoiseFilter>();
    filter->strength.setValueAt(c.strength, 0);
    filter->threshold.setValueAt(c.threshold, 0);
    filter->compositeMode.value = c.mode;
    filter->noiseType.value = c.type;
    filter->seed.value = c.seed;
    filter->speedX.setValueAt(c.speedX, 0);
    filter->speedY.setValueAt(c.speedY, 0);
    filter->changeSpeed.setValueAt(c.change, 0);
    filter->cycleX.setValueAt(c.cycleX, 0);
    filter->cycleY.setValueAt(c.cycleY, 0);
    return filter;
}

Image noised(const Image& image, const NoiseCase& c)
{
    LocalTime at(c.t);
    return ShaderTest::readBack(*noiseOf(c)->filterVideo(at.context, ShaderTest::upload(image)));
}

TEST(NoiseFilter, MatchesTheReferenceOfEveryType)
{
    // Mode 0 puts the noise into alpha and mode 1 into brightness. The cases mix fractional
    // cycles, negative speeds and times between frames, and the last three reach the extremes
    // where the picture vanishes or turns black whatever the pattern is.
    const NoiseCase cases[] = {
        {"type 0, alpha", 100, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {"type 1, brightness, moving", 100, 0, 1, 1, 3, 2, -1, 4, 0.7, 1.3, 0.5},
        {"type 2, level 1.5", 150, 0, 0, 2, 7, 0, 0, 2, 0.5, 0.5, 1.2},
        {"type 3, the uniform texture between two times", 100, 10, 0, 3, 1, 1, 2, 0.9, 1, 1, 0.35},
        {"type 4, threshold 30", 100, 30, 1, 4, 9, -3, 0, 0, 0.25, 0.4, 0.8},
        {"type 5, half strength", 50, 0, 0, 5, 2, 0, 0, 6, 0.05, 0.05, 0.3},
        {"type 0, level 1.9 and a threshold", 190, 45, 1, 0, 4, 0, 5, 1, 2, 0.3, 0.6},
        {"an unlisted type: e = 0", 60, 0, 0, 6, 0, 0, 0, 0, 1, 1, 0},
        {"an unlisted type above 1", 130, 0, 1, 6, 0, 0, 0, 0, 1, 1, 0},
        {"removed: 強さ 200", 200, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {"blackened: 強さ 200", 200, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0},
        {"blackened: しきい値 100", 100, 100, 1, 2, 0, 0, 0, 0, 1, 1, 0},
    };
    const Image image = ShaderTest::fixture(9, 32, 24);
    for (const NoiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The eleven numbers follow the order the script reads them in, with the two texture files
        // last. Both files are passed for each type, whichever one it samples.
        const std::string arguments
            = "noise" + joined({c.strength, c.threshold, double(c.mode), double(c.type), double(c.seed), c.speedX,
                                c.speedY, c.change, c.cycleX, c.cycleY, c.t})
              + " " + smoothFile() + " " + uniformFile();
        const Image want = TestSupport::imageReference("noise_reference.py", image, arguments);
        ShaderTest::expectNear(noised(image, c), want, c.name);
    }
}

TEST(NoiseFilter, WorksOnTheInputBufferAndPassesItAtStrengthZero)
{
    const Image image = ShaderTest::fixture(3, 16, 12);
    // The filter has to hand back the buffer it was given whether it does nothing (0), draws noise
    // (100) or blacks the picture out (200). Only at 0 must the contents also stay exactly as they
    // were.
    for (const double strength : {0.0, 100.0, 200.0}) {
        NoiseCase c{"", strength, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0};
        LocalTime at(0);
        auto buffer = ShaderTest::upload(image);
        Media::ResourceBuffer* input = buffer.get();
        auto out = noiseOf(c)->filterVideo(at.context, std::move(buffer));
        EXPECT_EQ(out.get(), input) << strength;
        if (strength == 0.0) {
            ShaderTest::expectNear(ShaderTest::readBack(*out), image, "強さ 0", 0.0f);
        }
    }
}

TEST(NoiseFilter, AnotherSeedShiftsTheSamePattern)
{
    // Seeds 3 and 9 move the noise by d = 256 (unit(B) - unit(A)) units each way; at a period of
    // |d| / 16 noise units a pixel, B's picture is A's moved by 16 pixels.
    auto shiftOf = [](int seed) {
        // The two shifts come from consecutive numbers of one generator: the first gives x and the
        // next gives y. This order has to agree with the filter's, or the predicted displacement
        // would be wrong.
        const std::uint64_t x1 = System::Math::randomNext(System::Math::randomSeed(seed, 0));
        return std::array<float, 2>{System::Math::randomUnit(x1) * 256.0f,
                                    System::Math::randomUnit(System::Math::randomNext(x1)) * 256.0f};
    };
    const auto a = shiftOf(3);
    const auto b = shiftOf(9);
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    // A shift of 8 or less would make the period at most half a noise unit a pixel, leaving too
    // little change across the picture for the comparison to mean much.
    ASSERT_GT(std::abs(dx), 8.0f);
    ASSERT_GT(std::abs(dy), 8.0f);
    // B at x samples what A samples d further on, which is d / (|d| / 16) pixels. So d = -40 gives
    // a period of 2.5 and a move of -16 pixels: the size is fixed and only the sign follows d.
    const int sx = dx > 0 ? 16 : -16;
    const int sy = dy > 0 ? 16 : -16;
    const Image white = ShaderTest::blank(48, 40, {1, 1, 1, 1});
    // Speeds, change and time are all 0, so the seed alone moves the pattern. With mode 0 on an
    // opaque white picture, the alpha read below is the noise itself.
    NoiseCase c{"", 100, 0, 0, 0, 3, 0, 0, 0, std::abs(dx) / 16.0, std::abs(dy) / 16.0, 0};
    const Image first = noised(white, c);
    c.seed = 9;
    const Image second = noised(white, c);
    int compared = 0;
    float spread = 0.0f;
    for (int y = 0; y < white.height; ++y) {
        for (int x = 0; x < white.width; ++x) {
            // Pixels whose partner falls outside the picture are skipped. A move of 16 each way
            // leaves 32 x 24 = 768 pairs, comfortably above the 500 required below.
            if (x + sx < 0 || x + sx >= white.width || y + sy < 0 || y + sy >= white.height) {
                continue;
            }
            ++compared;
            // Tracks how far alpha strays from the corner pixel. A flat picture would match itself
            // under any move, so without this the test could pass with no noise at all.
            spread = std::max(spread, std::abs(second.at(x, y)[3] - second.at(0, 0)[3]));
            ASSERT_NEAR(second.at(x, y)[3], first.at(x + sx, y + sy)[3], 4e-3f) << x << ',' << y;
        }
    }
    EXPECT_GT(compared, 500);
    EXPECT_GT(spread, 0.1f) << "a pattern, not a flat picture";
}

TEST(NoiseFilter, InstancesShareTheShadersOfTheirClasses)
{
    auto raster = ColorReference::registered<Effect::RasterFilter>();
    raster->randomAmplitude.value = true;
    auto noise = ColorReference::registered<Effect::NoiseFilter>();
    // The count is taken after both registered filters exist, so any shader loaded by the two
    // filter calls below would show up as a difference.
    const std::uint64_t loaded = Effect::filterShadersLoaded();
    LocalTime at(0.5);
    EXPECT_TRUE(raster->filterVideo(at.context, ShaderTest::upload(ShaderTest::fixture(1, 8, 8))));
    EXPECT_TRUE(noise->filterVideo(at.context, ShaderTest::upload(ShaderTest::fixture(1, 8, 8))));
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded);
    // A class's own resource loads its four raster shaders, or the one noise shader.
    Effect::RasterFilter anotherRaster;
    anotherRaster.createResource();
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded + 4);
    Effect::NoiseFilter anotherNoise;
    anotherNoise.createResource();
    // The count is cumulative: four for the raster filter and then one more for the noise filter.
    EXPECT_EQ(Effect::filterShadersLoaded(), loaded + 5);
}

// --- "振動" ---

struct Shaken {
    float x, y, z;
};

// Runs the filter once and returns how far it moved the view. The position starts at 1, 2, 3 and
// not at zero, so a filter that overwrote it instead of adding to it would give wrong offsets. It
// is reset on each call, so shifts do not pile up.
Shaken shaken(Effect::QuakeFilter& filter, Render::RenderVideoTargetObject& context)
{
    context.view.position[0] = 1.0f;
    context.view.position[1] = 2.0f;
    context.view.position[2] = 3.0f;
    const Image picture = ShaderTest::fixture(4, 4, 4);
    auto image = ShaderTest::upload(picture);
    Media::ResourceBuffer* input = image.get();
    auto out = filter.filterVideo(context, std::move(image));
    EXPECT_EQ(out.get(), input) << "the picture passes";
    ShaderTest::expectNear(ShaderTest::readBack(*out), picture, "the picture never changes", 0.0f);
    return {context.view.position[0] - 1.0f, context.view.position[1] - 2.0f, context.view.position[2] - 3.0f};
}

std::shared_ptr<Effect::QuakeFilter> quakeOf(double period, bool random, bool complex)
{
    auto filter = std::make_shared<Effect::QuakeFilter>();
    // The three amplitudes differ in size and one is negative, so swapped axes or a lost sign
    // cannot go unnoticed.
    filter->x.setValueAt(10, 0);
    filter->y.setValueAt(-6, 0);
    filter->z.setValueAt(4, 0);
    filter->period.setValueAt(period, 0);
    filter->randomStrength.value = random;
    filter->complex.value = complex;
    return filter;
}

TEST(QuakeFilter, PlainShakesAreSinesOfThePeriod)
{
    struct Case {
        const char* name;
        double period;
        bool complex;
        double position;
        double w;  // the factor of X, Y and Z
    };
    const double h = std::sqrt(0.5);
    // The factor is sin(pi * frame / period), so a full swing takes two periods: at period 4,
    // frame 1 gives sin(pi / 4) = h and frame 6 gives sin(3 pi / 2) = -1. At period 1 that sine
    // would be 0 on every whole frame, so the cosine is expected instead, alternating between 1
    // and -1.
    const Case cases[] = {
        {"period 4: frame 0", 4, false, 0, 0},   {"period 4: frame 1", 4, false, 1, h},
        {"period 4: frame 2", 4, false, 2, 1},   {"period 4: frame 3", 4, false, 3, h},
        {"period 4: frame 4", 4, false, 4, 0},   {"period 4: frame 5", 4, false, 5, -h},
        {"period 4: frame 6", 4, false, 6, -1},  {"period 4: frame 7", 4, false, 7, -h},
        {"period 4: frame 8", 4, false, 8, 0},   {"period 4: frame 10", 4, false, 10, 1},
        {"period 1: frame 0", 1, false, 0, 1},   {"period 1: frame 1", 1, false, 1, -1},
        {"period 1: frame 2", 1, false, 2, 1},   {"period 1: frame 7", 1, false, 7, -1},
        {"period 2: frame 1", 2, false, 1, 1},   {"period 2: frame 3", 2, false, 3, -1},
        // Periods 10, 5, 2, 1 weighed 1, 1/2, 1/4, 1/8: sin(pi / 2) + sin(pi) / 2 + sin(pi / 2) / 4 + cos(pi) / 8.
        {"complex 10 at frame 5", 10, true, 5, 1.125},
        // sin(0.3 pi) + sin(0.6 pi) / 2 + sin(pi / 2 + pi) / 4 + cos(pi) / 8.
        {"complex 10 at frame 3", 10, true, 3, std::sin(0.3 * M_PI) + std::sin(0.6 * M_PI) / 2 - 0.25 - 0.125},
        {"complex 1: one period only", 1, true, 3, -1},
    };
    for (const Case& c : cases) {
        auto filter = quakeOf(c.period, false, c.complex);
        LocalTime at(0);
        // The object starts at frame 20 and the time is moved along with it, so the shake has to
        // count from the object's start: position 3 is time 23. context.frame stays 0, so the
        // expected values depend on time alone.
        at.context.time = 20 + c.position;
        at.object->frame.start = 20;
        const Shaken s = shaken(*filter, at.context);
        EXPECT_NEAR(s.x, 10 * c.w, 1e-4) << c.name;
        EXPECT_NEAR(s.y, -6 * c.w, 1e-4) << c.name;
        EXPECT_NEAR(s.z, 4 * c.w, 1e-4) << c.name;
    }
}

TEST(QuakeFilter, RandomStrengthFollowsTheObjectsKey)
{
    struct Case {
        const char* name;
        std::int32_t start, end, index, layer;
        double position, period;
        bool complex;
    };
    // The rows after the first change one thing at a time to show that each is part of the key.
    // Positions here are absolute times: "another start" begins at 7 and runs at 12, so it is
    // still 5 frames in, like the first row.
    const Case cases[] = {
        {"defaults: period 1", 0, 99, 0, 0, 5, 1, false},
        {"period 1, next frame", 0, 99, 0, 0, 6, 1, false},
        {"another start", 7, 99, 0, 0, 12, 1, false},
        {"another end", 0, 98, 0, 0, 5, 1, false},
        {"another part of a divided object", 0, 99, 3, 0, 5, 1, false},
        {"another layer", 0, 99, 0, 4, 5, 1, false},
        {"period 2", 10, 300, 1, 2, 13.5, 2, false},
        {"period 2.5 rounds to 3", 10, 300, 1, 2, 17, 2.5, false},
        {"complex at 10", 3, 500, 2, 6, 40, 10, true},
        {"complex at 10, a late frame", 3, 500, 2, 6, 473, 10, true},
        {"a key past 32 bits", 40000000, 90000000, 5, 1, 40000033, 3, true},
    };
    std::vector<Shaken> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = quakeOf(c.period, true, c.complex);
        LocalTime at(0);
        at.object->frame.start = c.start;
        at.object->frame.end = c.end;
        at.context.instanceIndex = c.index;
        at.context.layer = c.layer;
        at.context.time = c.position;
        const Shaken s = shaken(*filter, at.context);
        // 10, -6 and 4 repeat the amplitudes set in quakeOf(), and the bound below uses the 10 as
        // well, so they have to change together.
        const std::string output = TestSupport::pythonOutput(
            std::getenv("QV_SOURCE_DIR"), "filter/noise_reference.py",
            "quake" + joined({double(c.start), double(c.end), double(c.index), double(c.layer), c.position, c.period,
                              10, -6, 4, 1, double(c.complex)}));
        std::istringstream values(output);
        double x = 0, y = 0, z = 0;
        // Reading three numbers also catches a script that failed or printed something else, and
        // its output is then shown.
        ASSERT_TRUE(values >> x >> y >> z) << output;
        EXPECT_NEAR(s.x, x, 1e-4);
        EXPECT_NEAR(s.y, y, 1e-4);
        EXPECT_NEAR(s.z, z, 1e-4);
        // The complex weights add up to 1 + 1/2 + 1/4 + 1/8 = 1.875, the furthest the shake can
        // reach as a multiple of the amplitude.
        EXPECT_LE(std::abs(s.x), 10 * 1.875 + 1e-4) << "a fraction of the amplitude";
        // Compares with all earlier cases, so a part of the key that had no effect would show up
        // as two equal shakes.
        for (const Shaken& other : seen) {
            EXPECT_NE(s.x, other.x) << "objects and frames shake apart";
        }
        seen.push_back(s);
    }
}

}  // namespace
