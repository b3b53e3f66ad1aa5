// "フィルタオブジェクト": the filters after it over the frame drawn so far and the sound mixed so far.
#include "effect/object/FilterObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "effect/filter/BasicExpand.h"
#include "effect/filter/BokashiFilter.h"
#include "filter/BlurReference.h"
#include "media/AudioBuffer.h"
#include "media/RenderBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/media/ShaderTestSupport.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// The scene, the picture drawn so far and the frame share this size, so a chain that returns
// another size can be told apart by the size check in controlVideo.
constexpr int kSceneWidth = 24;
constexpr int kSceneHeight = 16;
constexpr int kSamples = 64;

// A filter of both media that halves the samples and sets the right gain, drops what it is
// given, or cuts the block short.
class SoundFilter final : public Effect::EffectBase {
public:
    // Drop is the one mode that touches the picture. Halve and Shorten pass it through, so their
    // rows expect an unchanged frame and show the sound path alone.
    enum class Mode { Halve, Drop, Shorten };
    explicit SoundFilter(Mode mode)
        : EffectBase(L"音のテスト", Effect::EffectKind::Filter, Effect::EffectMedia::VideoAudio), mode(mode)
    {
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<SoundFilter>(mode); }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject&,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        return mode == Mode::Drop ? nullptr : std::move(image);
    }
    std::unique_ptr<Media::AudioBuffer> filterAudio(Render::RenderAudioTargetObject& context,
                                                    std::unique_ptr<Media::AudioBuffer>&& block) override
    {
        if (mode == Mode::Drop) {
            return nullptr;
        }
        if (mode == Mode::Shorten) {
            // The block goes from 64 samples to 32, so it no longer matches the 64 of the mix it
            // was taken from.
            block->resize(block->sampleCount / 2, block->channels);
            return std::move(block);
        }
        // Both channels are halved in the samples themselves, while the gain set below acts on the
        // right side alone. Left therefore ends at 0.5 and right at 0.5 * 0.25 = 0.125, the
        // factors of the "samples halved" row.
        for (int channel = 0; channel < block->channels; ++channel) {
            float* samples = block->getChannelData(channel);
            for (int i = 0; i < block->sampleCount; ++i) {
                samples[i] *= 0.5f;
            }
        }
        context.objectGainRight = 0.25f;
        return std::move(block);
    }
    const Mode mode;
};

// Two different ramps, so swapped channels or shifted samples show up. Over 64 samples the left
// rises from -0.3 to 0.33 and the right falls from 0.5 to 0.059.
float sampleAt(int channel, int i)
{
    return channel == 0 ? 0.01f * static_cast<float>(i) - 0.3f : 0.5f - 0.007f * static_cast<float>(i);
}

class FilterObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The shared GPU services must exist before reset() makes a render buffer and draws with
        // the copy shader.
        ShaderTest::shared();
        reset();
    }

    // A fresh picture drawn so far and mix so far.
    void reset()
    {
        // A new buffer for each call keeps the result of one row from becoming the input of the
        // next.
        frame = std::make_unique<Media::RenderBuffer>();
        scene.width = kSceneWidth;
        scene.height = kSceneHeight;
        // Half transparent on purpose for the checks: the cleared frame must come out
        // premultiplied, which an opaque background could not show.
        scene.background = {0.2f, 0.4f, 0.6f, 0.5f};
        picture = ShaderTest::fixture(5, kSceneWidth, kSceneHeight);
        frame->createTexture2D(kSceneWidth, kSceneHeight);
        ShaderTest::set().copyShader.draw(*frame, *ShaderTest::upload(picture));
        mix.resize(kSamples, 2);
        for (int channel = 0; channel < 2; ++channel) {
            for (int i = 0; i < kSamples; ++i) {
                mix.getChannelData(channel)[i] = sampleAt(channel, i);
            }
        }
    }

    // Runs the object [filter object, filters...] on layer 1 as the render sections do.
    void run(const std::vector<std::shared_ptr<Effect::EffectBase>>& filters)
    {
        // The filter object goes first in the effect list and the filters follow it, since the
        // chain it runs is what comes after it in its own object.
        auto control = std::make_shared<Effect::FilterObject>();
        auto object = std::make_shared<Edit::Object>(1, 0, 99);
        object->effects.list.push_back(control);
        object->effects.list.insert(object->effects.list.end(), filters.begin(), filters.end());

        Render::RenderVideoTargetObject video;
        video.scene = &scene;
        video.layer = 1;
        video.frame = 10;
        video.time = 10.0;
        video.object = object;
        video.view.target = frame.get();
        // Called once the object, frame and time are set, because the section time is worked out
        // from them. The audio context below keeps the same order.
        video.updateSectionTime();
        // The pre-input pass comes before the control pass, as the probe test relies on: it
        // expects one flag from each, in that order.
        control->preInputVideo(video);
        control->controlVideo(video);
        EXPECT_FALSE(video.frameBuffer) << "the flag is put back";

        Render::RenderAudioTargetObject audio;
        audio.scene = &scene;
        audio.layer = 1;
        audio.frame = 10;
        audio.time = 10.0;
        audio.object = object;
        // The context points at the fixture's own mix, so what controlAudio writes is what the
        // test compares afterwards.
        audio.mixBlock = &mix;
        audio.sampleCount = kSamples;
        audio.updateSectionTime();
        control->preInputAudio(audio);
        control->controlAudio(audio);
    }

    // Copies the GPU frame back to memory so its pixels can be compared.
    Image frameNow() { return ShaderTest::readBack(*frame->copyToResourceBuffer(true)); }

    Edit::Scene scene{0, 0};
    Image picture;
    // Made once the GPU services exist.
    std::unique_ptr<Media::RenderBuffer> frame;
    Media::AudioBuffer mix;
};

// Makes a blur with a constant range. The shader resource is created once on a prototype and
// shared with each new filter, so a row does not pay for creating it again.
std::shared_ptr<Effect::EffectBase> blurOf(double range)
{
    // Initialized on the first call, which happens inside a running test after SetUp. Made
    // earlier, createResource would run without the GPU services.
    static const std::shared_ptr<Effect::BokashiFilter> prototype = [] {
        auto made = std::make_shared<Effect::BokashiFilter>();
        made->createResource();
        return made;
    }();
    // create() hands back the base type; the cast is needed to reach the range item and
    // shareResource.
    auto blur = std::dynamic_pointer_cast<Effect::BokashiFilter>(prototype->create());
    blur->shareResource(*prototype);
    blur->range.setValueAt(range, 0);
    return blur;
}

// Gives a filter whose result is taller than the frame it was given, the case in which
// controlVideo has to refuse the picture.
std::shared_ptr<Effect::EffectBase> expandTop(double pixels)
{
    auto expand = std::make_shared<Effect::BasicExpand>();
    expand->top.setValueAt(pixels, 0);
    return expand;
}

TEST_F(FilterObjectTest, ChainsOverTheFrameAndTheMix)
{
    // Premultiplied form of the scene background: 0.2, 0.4, 0.6 at alpha 0.5 become 0.1, 0.2, 0.3.
    const Pixel background{0.2f * 0.5f, 0.4f * 0.5f, 0.6f * 0.5f, 0.5f};
    struct Row {
        const char* name;
        // A function rather than a ready list, so the filters are built when the row runs and the
        // GPU services are there.
        std::function<std::vector<std::shared_ptr<Effect::EffectBase>>()> filters;
        // The frame from the picture drawn so far.
        std::function<Image(const Image&)> expected;
        // The full log of the row in order, picture before sound. An empty list means that nothing
        // may be logged.
        std::vector<std::string> warnings;
        // The mix's left and right as a factor of what was mixed so far.
        float left;
        float right;
    };
    const auto unchanged = [](const Image& image) { return image; };
    // When the chain gives no usable picture, the frame holds just the scene background; what was
    // drawn before is gone. The sound differs: a refused block leaves the mix as it was.
    const auto cleared = [&](const Image&) { return ShaderTest::blank(kSceneWidth, kSceneHeight, background); };
    const Row rows[] = {
        {"no filter", [] { return std::vector<std::shared_ptr<Effect::EffectBase>>{}; }, unchanged, {}, 1.0f, 1.0f},
        {"ぼかし keeps the size: the whole frame is blurred",
         [] { return std::vector<std::shared_ptr<Effect::EffectBase>>{blurOf(3)}; },
         [](const Image& image) { return TestSupport::blurReference(image, 3, 0.0f, 2, 0); }, {}, 1.0f, 1.0f},
        {"領域拡張 changes the size",
         [] { return std::vector<std::shared_ptr<Effect::EffectBase>>{expandTop(4)}; }, cleared,
         {"WARN|Effect::FilterObject::controlVideo|different frame buffer size"}, 1.0f, 1.0f},
        {"samples halved, the right gain set by the filter",
         [] { return std::vector<std::shared_ptr<Effect::EffectBase>>{std::make_shared<SoundFilter>(
                  SoundFilter::Mode::Halve)}; },
         unchanged, {}, 0.5f, 0.125f},
        {"nothing returned",
         [] { return std::vector<std::shared_ptr<Effect::EffectBase>>{std::make_shared<SoundFilter>(
                  SoundFilter::Mode::Drop)}; },
         cleared,
         {"WARN|Effect::FilterObject::controlVideo|no filter frame buffer",
          "WARN|Effect::FilterObject::controlAudio|no filter audio buffer"},
         1.0f, 1.0f},
        {"a shorter block leaves the mix",
         [] { return std::vector<std::shared_ptr<Effect::EffectBase>>{std::make_shared<SoundFilter>(
                  SoundFilter::Mode::Shorten)}; },
         unchanged, {"WARN|Effect::FilterObject::controlAudio|different audio buffer size"}, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        // Opened after reset(), so it records what building the filters and running the object
        // log, not the setup.
        LogCapture log;
        run(row.filters());
        ShaderTest::expectNear(frameNow(), row.expected(picture), row.name, 3e-3f);
        EXPECT_EQ(log.texts(), row.warnings);
        // Checked with ASSERT because the loop below reads kSamples values from each channel.
        ASSERT_EQ(mix.sampleCount, kSamples);
        for (int i = 0; i < kSamples; ++i) {
            ASSERT_FLOAT_EQ(mix.getChannelData(0)[i], sampleAt(0, i) * row.left) << i;
            ASSERT_FLOAT_EQ(mix.getChannelData(1)[i], sampleAt(1, i) * row.right) << i;
        }
    }
}

// The frame-buffer flag holds while the chain's pictures are prepared and filtered, not after.
TEST_F(FilterObjectTest, FiltersSeeTheFrameBufferFlag)
{
    // Notes the flag in both video passes. The test keeps its own pointer to the same instance
    // that run() puts in the object, so the record can be read afterwards.
    struct Probe final : Effect::EffectBase {
        Probe() : EffectBase(L"検査", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
        std::shared_ptr<EffectBase> create() override { return std::make_shared<Probe>(); }
        void preInputVideo(Render::RenderVideoTargetObject& context) override { seen.push_back(context.frameBuffer); }
        std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                           std::unique_ptr<Media::ResourceBuffer>&& image) override
        {
            seen.push_back(context.frameBuffer);
            // The picture handed to the chain is as wide as the scene, not cut to some smaller
            // object.
            EXPECT_EQ(image->width, std::uint32_t(kSceneWidth));
            return std::move(image);
        }
        std::vector<bool> seen;
    };
    auto probe = std::make_shared<Probe>();
    LogCapture log;
    run({probe});
    // Exactly two entries: one from preInputVideo, one from filterVideo. A repeated call would
    // fail here too.
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, true}));
    EXPECT_TRUE(log.texts().empty());
}

}  // namespace
