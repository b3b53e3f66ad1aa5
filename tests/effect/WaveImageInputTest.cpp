/*
 * Checks the waveform and spectrum picture input from its settings to the finished pixels.
 * Settings go through makeConstants to drawValues, which renders a list of numbers; the result is
 * read back and compared with reference, a CPU version of the same cell rules. drawSound is tested
 * from an audio buffer, and the presets against the undo history. The tests share one set of
 * services, which the fixture brings up before it creates an input.
 */
#include "effect/object/WaveImageInput.h"

#include "core/EventService.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "media/AudioBuffer.h"
#include "media/Direct3DService.h"
#include "media/MediaTestSupport.h"
#include "media/ResourceBuffer.h"
#include "media/ShaderTestSupport.h"
#include "media/resource/ResourceService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/RenderVideoTargetObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace {

using Effect::WaveImageInput;

// The pictures as the shaders are meant to draw them, computed apart on the CPU in double
// precision: cells of the output, bars filling the middle of their cells.
ShaderTest::Image reference(WaveImageInput::Shape shape, const WaveImageInput::Constants& c,
                            const std::vector<float>& values)
{
    ShaderTest::Image image{int(c.width), int(c.height), {}};
    image.pixels.assign(std::size_t(c.width) * c.height, ShaderTest::Pixel{0, 0, 0, 0});
    const ShaderTest::Pixel lit{c.color[0] * c.color[3], c.color[1] * c.color[3], c.color[2] * c.color[3], c.color[3]};
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            // Pixel centres are mapped into cell units: the whole part of u names the column, the
            // fraction the place inside the cell. With 64 pixels on 16 columns, pixels 0 to 3 give
            // 0.125, 0.375, 0.625 and 0.875.
            const double u = (x + 0.5) / c.width * c.resolutionX;
            const double v = (y + 0.5) / c.height * c.resolutionY;
            const auto column = std::min<std::uint32_t>(std::uint32_t(u), c.resolutionX - 1);
            const auto row = std::min<std::uint32_t>(std::uint32_t(v), c.resolutionY - 1);
            // fillX and fillY are half widths around the cell's middle. At 0.25 the pixels at
            // 0.375 and 0.625 stay and those at 0.125 and 0.875 are left clear; at 0.5 the whole
            // cell is filled.
            if (std::abs(u - std::floor(u) - 0.5) > c.fillX || std::abs(v - std::floor(v) - 0.5) > c.fillY) {
                continue;
            }
            const double top = double(row) / c.resolutionY;
            const double bottom = double(row + 1) / c.resolutionY;
            bool on = false;
            if (shape == WaveImageInput::Shape::Waveform) {
                // Takes the sample at the middle of the column, rounded down. 1600 samples on 64
                // columns give 1600 / 128, sample 12, for column 0; with as many columns as
                // samples the index is the column itself.
                const std::size_t index = (std::size_t(2 * column + 1) * values.size()) / (2 * c.resolutionX);
                const double a = std::clamp(double(values[index]) * c.gain, -0.5, 0.5);
                // The strict test on the bottom edge keeps silence to one row: with a = 0 and 8
                // rows, row 3 ends exactly at 0.5 and stays dark, while row 4 starts there and is
                // lit.
                on = bottom > std::min(0.5, 0.5 - a) && top <= std::max(0.5, 0.5 - a);
            } else {
                // Bands are read by column without scaling, so resolutionX must not exceed the
                // number of values.
                const double h = std::clamp(double(values[column]) * c.gain, 0.0, 1.0);
                const double low = shape == WaveImageInput::Shape::Spectrum ? 1.0 - h : 0.5 - h / 2;
                const double high = shape == WaveImageInput::Shape::Spectrum ? 1.0 : 0.5 + h / 2;
                // Both edges count here, so a zero band still lights the bottom row. Mirrored,
                // with an even number of rows, it lights the two rows that meet at 0.5.
                on = bottom >= low && top <= high;
            }
            if (on) {
                image(int(x), int(y)) = lit;
            }
        }
    }
    return image;
}

// Counts pixels, not channels: the first channel that is off settles the pixel. A size mismatch
// gives -1, which also fails a caller that expects 0.
int differing(const ShaderTest::Image& got, const ShaderTest::Image& want)
{
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    if (got.width != want.width || got.height != want.height) {
        return -1;
    }
    int count = 0;
    for (std::size_t i = 0; i < want.pixels.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            // 1/512 is about half of an 8-bit step of 1/255, so rounding to 8 bits passes but a
            // full step does not.
            if (std::abs(got.pixels[i][c] - want.pixels[i][c]) > 1.0f / 512) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The GPU on software GL and the effect service (the play position's movements).
struct WaveServices {
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Effect::EffectService> effects;
};

// Built on the first call and kept for the rest of the run, so the tests do not set the services
// up again.
WaveServices& waveServices()
{
    static WaveServices s;
    return s;
}

// Gives each test a 64 x 32 input on an object over frames 0 to 99, seen at frame 0. Only the
// prototype calls createResource; owned draws with what shareResource gave it, so the drawing
// tests cover that sharing too.
class WaveImageInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        waveServices();
        prototype = std::make_unique<WaveImageInput>();
        prototype->createResource();
        owned = std::make_unique<WaveImageInput>();
        owned->shareResource(*prototype);
        object = std::make_shared<Edit::Object>(0, 0, 99);
        context.object = object;
        context.sectionTime = object->frame.getSectionTime(0, 0);
        owned->width.setValueAt(64, 0);
        owned->height.setValueAt(32, 0);
    }

    std::unique_ptr<WaveImageInput> prototype;
    std::unique_ptr<WaveImageInput> owned;
    std::shared_ptr<Edit::Object> object;
    Render::RenderVideoTargetObject context;
};

// The rows vary the resolutions, the shape and the number of values. A resolution of 0 means the
// output's size, otherwise the smallest limit wins: 10000 columns become 1600 with 1600 samples
// but 4000 with 8000.
TEST_F(WaveImageInputTest, TheConstantsAreWhatTheShadersReceive)
{
    owned->width.setValueAt(800, 0);
    owned->height.setValueAt(400, 0);
    owned->volume.setValueAt(50, 0);
    owned->color.red = 0xff;
    owned->color.green = 0x80;
    owned->color.blue = 0x00;
    owned->spaceX.value = 80;
    owned->spaceY.value = 0;
    const struct Row {
        const char* name;
        bool spectrum;
        std::int32_t x, y;
        std::uint32_t texture;
        std::uint32_t resolutionX, resolutionY;
    } rows[] = {
        {"0 is the output's size", false, 0, 0, 1600, 800, 400},
        {"the waveform's columns stop at the samples", false, 10000, 100, 1600, 1600, 100},
        {"the range's 4000 comes first", false, 10000, 100, 8000, 4000, 100},
        {"fewer columns than samples", false, 200, 5000, 1600, 200, 400},
        {"the spectrum has one column a band", true, 32, 40, 32, 32, 40},
        {"rows beyond the height are the height", true, 32, 4001, 800, 800, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owned->resolutionX.fromString(std::to_string(row.x));
        owned->resolutionY.fromString(std::to_string(row.y));
        const WaveImageInput::Constants c = owned->makeConstants(context, row.spectrum, row.texture);
        EXPECT_EQ(c.width, 800u);
        EXPECT_EQ(c.height, 400u);
        EXPECT_EQ(c.resolutionX, row.resolutionX);
        EXPECT_EQ(c.resolutionY, row.resolutionY);
        // A gap of 80 percent leaves 20 percent of the cell, 0.1 on each side of its middle; a gap
        // of 0 leaves 0.5.
        EXPECT_FLOAT_EQ(c.fillX, 0.1f);
        EXPECT_FLOAT_EQ(c.fillY, 0.5f);
        // Volume 50 halves the base gain. For spectra the base is 1/8192, so at volume 100 a band
        // of 8192 fills the height; for waveforms it is 0.25, so a sample of 2 reaches the edge.
        EXPECT_FLOAT_EQ(c.gain, row.spectrum ? 0.5f * 0.00012207031f : 0.5f * 0.25f);
        EXPECT_FLOAT_EQ(c.color[0], 1.0f);
        EXPECT_NEAR(c.color[1], 128.0f / 255.0f, 1e-6);
        EXPECT_FLOAT_EQ(c.color[3], 1.0f);
    }
}

TEST_F(WaveImageInputTest, TheThreeShadersMatchTheirCpuReferences)
{
    // The fixed seed makes a failure repeatable. The ranges reach past the clamps: 9000 / 8192 is
    // above 1, and at volume 250 a sample of 2 becomes 1.25 against a limit of 0.5.
    std::mt19937 random(67);
    std::uniform_real_distribution<float> signal(-2.0f, 2.0f);
    std::uniform_real_distribution<float> band(0.0f, 9000.0f);
    const struct Row {
        const char* name;
        WaveImageInput::Shape shape;
        std::int32_t x, y, spaceX, spaceY;
        double volume;
        std::size_t values;
    } rows[] = {
        {"waveform, full resolution", WaveImageInput::Shape::Waveform, 0, 0, 0, 0, 100, 1600},
        {"waveform in cells with gaps", WaveImageInput::Shape::Waveform, 16, 8, 50, 50, 250, 1600},
        {"waveform of fewer samples than columns", WaveImageInput::Shape::Waveform, 0, 8, 0, 25, 100, 40},
        {"spectrum", WaveImageInput::Shape::Spectrum, 16, 8, 25, 25, 100, 16},
        {"spectrum at full resolution", WaveImageInput::Shape::Spectrum, 0, 0, 0, 0, 300, 64},
        {"mirrored spectrum", WaveImageInput::Shape::MirroredSpectrum, 16, 8, 50, 0, 100, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owned->resolutionX.value = row.x;
        owned->resolutionY.value = row.y;
        owned->spaceX.value = row.spaceX;
        owned->spaceY.value = row.spaceY;
        owned->volume.setValueAt(row.volume, 0);
        owned->color.red = 0x40;
        owned->color.green = 0xc0;
        owned->color.blue = 0xff;
        std::vector<float> values(row.values);
        for (float& value : values) {
            value = row.shape == WaveImageInput::Shape::Waveform ? signal(random) : band(random);
        }
        const bool spectrum = row.shape != WaveImageInput::Shape::Waveform;
        // The shader and the reference get the same constants, so this test judges the drawing
        // alone; the constants have their own test above.
        const WaveImageInput::Constants c =
            owned->makeConstants(context, spectrum, static_cast<std::uint32_t>(values.size()));
        const std::unique_ptr<Media::ResourceBuffer> image = owned->drawValues(row.shape, c, values);
        ASSERT_NE(image, nullptr);
        const ShaderTest::Image want = reference(row.shape, c, values);
        EXPECT_EQ(differing(ShaderTest::readBack(*image), want), 0);
        // The picture is not empty, so the comparison means something.
        const auto lit = std::count_if(want.pixels.begin(), want.pixels.end(),
                                       [](const ShaderTest::Pixel& p) { return p[3] > 0.5f; });
        EXPECT_GT(lit, 0);
        EXPECT_LT(lit, 64 * 32);
    }
}

TEST_F(WaveImageInputTest, SilenceAndAZeroVolumeDrawAFlatLine)
{
    Media::AudioBuffer sound;
    sound.resize(1600, 2);
    for (std::int32_t i = 0; i < 1600; ++i) {
        sound.getChannelData(0)[i] = std::sin(i * 0.05f);
        sound.getChannelData(1)[i] = 0.5f;
    }
    owned->volume.setValueAt(0, 0);
    // 8 rows on 32 pixels make cells 4 pixels high, so row 4 covers pixels 16 to 19 and row 7
    // covers 28 to 31.
    owned->resolutionY.value = 8;
    for (const bool spectrum : {false, true}) {
        SCOPED_TRACE(spectrum ? "spectrum" : "waveform");
        owned->spectrum.value = spectrum;
        const std::unique_ptr<Media::ResourceBuffer> image = owned->drawSound(context, sound);
        ASSERT_NE(image, nullptr);
        const ShaderTest::Image got = ShaderTest::readBack(*image);
        // One row of cells, lit across: the middle for the waveform, the bottom for the spectrum.
        const int first = spectrum ? 28 : 16;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                EXPECT_EQ(got.at(x, y)[3] > 0.5f, y >= first && y < first + 4) << x << "," << y;
            }
        }
    }
    // No samples: no image.
    Media::AudioBuffer empty;
    EXPECT_EQ(owned->drawSound(context, empty), nullptr);
}

TEST_F(WaveImageInputTest, APresetSetsItsSixItemsInOneUndoStep)
{
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    auto wave = std::make_shared<WaveImageInput>();
    auto placed = std::make_shared<Edit::Object>(0, 0, 9);
    placed->effects.list = {wave};
    const auto& presets = WaveImageInput::getPresets();
    ASSERT_EQ(presets.size(), 5u);
    const WaveImageInput::Preset& type5 = presets[4];
    EXPECT_EQ(std::wstring(type5.name), L"Type5");
    auto& history = edit.getInstance()->getCurrentScene()->undoHistory;
    // Steps are counted from here, so the test does not depend on the history being empty.
    const std::size_t before = history.steps.size();
    WaveImageInput::applyPreset(wave, type5);
    EXPECT_EQ(history.steps.size(), before + 1);
    EXPECT_EQ(wave->resolutionX.value, 40);
    EXPECT_EQ(wave->resolutionY.value, 40);
    EXPECT_EQ(wave->spaceX.value, 80);
    EXPECT_EQ(wave->spaceY.value, 0);
    EXPECT_TRUE(wave->spectrum.value);
    EXPECT_TRUE(wave->mirror.value);
    // This preset has to turn spectrum and mirror off again after Type5 turned them on, and it
    // adds a single step of its own.
    WaveImageInput::applyPreset(wave, presets[1]);
    EXPECT_EQ(history.steps.size(), before + 2);
    EXPECT_EQ(wave->resolutionX.value, 200);
    EXPECT_FALSE(wave->spectrum.value);
    EXPECT_FALSE(wave->mirror.value);
}

}  // namespace
