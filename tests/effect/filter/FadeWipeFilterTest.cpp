/*
 * Checks how the fade and wipe filters turn an object's position on the timeline into opacity or
 * into a mask. FadeTiming builds the context that both filters read their section times from. The
 * fade tests look at the view's alpha, while the wipe tests read the picture back and compare it
 * with wipeMasked, which multiplies the input by a mask drawn directly from the same transition
 * entry. The mask blur goes through a media hook that the WipeFilterTest fixture fills, so tests
 * that draw masks have to use that fixture.
 */
#include "effect/filter/FadeFilter.h"
#include "effect/filter/WipeFilter.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/filter/BokashiFilter.h"
#include "media/MediaHooks.h"
#include "media/resource/ResourceService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/effect/filter/ColorReference.h"
#include "tests/media/ShaderTestSupport.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// An object over frames first..last of a 30 fps scene, drawn at position with the given delay.
struct FadeTiming {
    // The frame drops the fraction that time keeps: position 7.5 gives frame 7 and time 7.5, so a
    // filter using the wrong one is noticed. updateSectionTime comes last because it works on the
    // fields set before it. The context points to the scene member, so the struct must not be
    // copied or moved while in use.
    FadeTiming(std::int32_t first, std::int32_t last, double position, std::int32_t delay = 0)
        : object(std::make_shared<Edit::Object>(0, first, last))
    {
        context.scene = &scene;
        context.object = object;
        context.frame = static_cast<std::int32_t>(position);
        context.time = position;
        context.startOffset = delay;
        context.updateSectionTime();
    }
    Edit::Scene scene{1, 1};
    std::shared_ptr<Edit::Object> object;
    Render::RenderVideoTargetObject context;
};

TEST(FadeFilter, ScalesTheOpacityByTheNearerPhase)
{
    // The factor is the smaller of the two phases, held between 0 and 1. At position 6 of an
    // object ending at 9 the fade-in gives 6 / 15 and the fade-out (9 - 6) / 15, so 3 / 15 counts.
    // A delay shifts the fade-in alone: position 17 with delay 10 gives 7 / 15, and a position
    // before the delay gives 0.
    struct Case {
        const char* name;
        std::int32_t last;
        double position;
        std::int32_t delay;
        double in, out;
        float factor;
    };
    // Frames of 1/30 s; the default phases are 15 frames long.
    const Case cases[] = {
        {"first frame", 59, 0, 0, 0.5, 0.5, 0.0f},
        {"a quarter second in", 59, 7.5, 0, 0.5, 0.5, 0.5f},
        {"seven frames in", 59, 7, 0, 0.5, 0.5, 7.0f / 15.0f},
        {"after the fade-in", 59, 15, 0, 0.5, 0.5, 1.0f},
        {"middle", 59, 30, 0, 0.5, 0.5, 1.0f},
        {"seven frames before the end", 59, 52, 0, 0.5, 0.5, 7.0f / 15.0f},
        {"last frame", 59, 59, 0, 0.5, 0.5, 0.0f},
        {"delayed: its first frame", 59, 10, 10, 0.5, 0.5, 0.0f},
        {"delayed: seven frames in", 59, 17, 10, 0.5, 0.5, 7.0f / 15.0f},
        {"delayed: the fade-out stays", 59, 52, 10, 0.5, 0.5, 7.0f / 15.0f},
        {"delayed: before its start", 59, 4, 10, 0.5, 0.5, 0.0f},
        {"no phases: first frame", 59, 0, 0, 0.0, 0.0, 1.0f},
        {"no phases: last frame", 59, 59, 0, 0.0, 0.0, 1.0f},
        {"fade-in only: last frame", 59, 59, 0, 1.0, 0.0, 1.0f},
        {"short object: the fade-in is smaller", 9, 4, 0, 0.5, 0.5, 4.0f / 15.0f},
        {"short object: the fade-out is smaller", 9, 6, 0, 0.5, 0.5, 3.0f / 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FadeTiming timing(0, c.last, c.position, c.delay);
        // Starting from 0.8 instead of 1 shows that the filter multiplies the existing opacity and
        // does not replace it.
        timing.context.view.alpha = 0.8f;
        Effect::FadeFilter fade;
        fade.fadeIn.setValueAt(c.in, 0);
        fade.fadeOut.setValueAt(c.out, 0);
        ShaderTest::shared();
        auto image = std::make_unique<Media::ResourceBuffer>(2, 2);
        const Media::ResourceBuffer* given = image.get();
        // The fade passes the same buffer on; its effect lies in the context's alpha.
        EXPECT_EQ(fade.filterVideo(timing.context, std::move(image)).get(), given);
        EXPECT_NEAR(timing.context.view.alpha, 0.8f * c.factor, 1e-6f);
    }
}

// The input through the mask that the chosen wipe draws at progress (1 - its alpha when inverted).
Image wipeMasked(const Image& picture, std::size_t index, float progress, std::int32_t blur, bool keepAspect,
             bool invert)
{
    // The mask comes from the same transition list that the filter chooses from, so the comparison
    // covers the choice of entry, progress and blur but not the shape itself. All four channels
    // are scaled by the mask's alpha, as the texels are premultiplied; an inverted wipe uses 1 -
    // alpha.
    const auto& items = System::Singleton<Resource::ResourceService>::getInstance()->transitions.items;
    const Image mask = ShaderTest::readBack(*items.at(index).createMask(
        static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height), progress, blur,
        keepAspect));
    return ShaderTest::made(picture.width, picture.height, [&](int x, int y) {
        const float a = mask.at(x, y)[3];
        return ShaderTest::scale(picture.at(x, y), invert ? 1.0f - a : a);
    });
}

// The masks soften through the registered "ぼかし", as the program fills the hook.
class WipeFilterTest : public testing::Test {
protected:
    WipeFilterTest()
    {
        ShaderTest::shared();
        // The hooks member is initialised before the constructor body runs, although it is
        // declared further down, so it can be filled here. The filter's masks and those of
        // wipeMasked are both softened through this function.
        hooks->blurMask = [](std::unique_ptr<Media::ResourceBuffer>&& image, std::int32_t size) {
            return ColorReference::registered<Effect::BokashiFilter>()->blur(std::move(image), size, 0.0f, 2);
        };
    }
    System::ScopedHooks<Media::MediaHooks> hooks{Media::mediaHooks()};
};

TEST_F(WipeFilterTest, MasksAtTheProgressOfThePhaseThatIsFurther)
{
    // The phase with the smaller progress decides, and only its own invert flag counts. When
    // inverted, the mask is drawn at 1 minus the progress and its alpha is reversed: at position
    // 52 the wipe-out stands at 7 / 15, so the inverted mask is drawn at 8 / 15. The frame offset
    // moves the wipe-in and leaves the wipe-out in place.
    struct Case {
        const char* name;
        std::int32_t last;
        double position;
        std::int32_t offset;
        double in, out;
        bool invertIn, invertOut;
        float progress;  // of the mask drawn
        bool inverted;
    };
    const Case cases[] = {
        {"halfway in", 59, 7.5, 0, 0.5, 0.5, false, false, 0.5f, false},
        {"halfway in, inverted", 59, 7.5, 0, 0.5, 0.5, true, false, 0.5f, true},
        {"first frame", 59, 0, 0, 0.5, 0.5, false, false, 0.0f, false},
        {"first frame, inverted", 59, 0, 0, 0.5, 0.5, true, false, 1.0f, true},
        {"last frame", 59, 59, 0, 0.5, 0.5, false, false, 0.0f, false},
        {"wiping out, its own invert", 59, 52, 0, 0.5, 0.5, true, false, 7.0f / 15.0f, false},
        {"wiping out, inverted", 59, 52, 0, 0.5, 0.5, false, true, 8.0f / 15.0f, true},
        {"frame offset moves the wipe in", 59, 17.5, 10, 0.5, 0.5, false, false, 0.5f, false},
        {"frame offset leaves the wipe out", 59, 52, 10, 0.5, 0.5, false, false, 7.0f / 15.0f, false},
        {"before a delayed start", 59, 4, 10, 0.5, 0.5, false, false, 0.0f, false},
        {"short object: wipe in smaller", 9, 4, 0, 0.5, 0.5, false, true, 4.0f / 15.0f, false},
        {"short object: wipe out smaller", 9, 6, 0, 0.5, 0.5, false, true, 0.8f, true},
        {"short object: wipe out smaller, plain", 9, 6, 0, 0.5, 0.5, true, false, 0.2f, false},
    };
    const Image picture = ShaderTest::fixture(5, 24, 18);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderTest::shared();
        FadeTiming timing(0, c.last, c.position, c.offset);
        Effect::WipeFilter wipe;
        wipe.fadeIn.setValueAt(c.in, 0);
        wipe.fadeOut.setValueAt(c.out, 0);
        wipe.invertIn.value = c.invertIn;
        wipe.invertOut.value = c.invertOut;
        auto image = ShaderTest::upload(picture);
        const Media::ResourceBuffer* given = image.get();
        auto out = wipe.filterVideo(timing.context, std::move(image));
        ASSERT_EQ(out.get(), given) << "masked in place";
        // The filter was given no kind, blur or aspect setting, so entry 0, a blur of 2 and a kept
        // aspect also pin down its defaults.
        ShaderTest::expectNear(ShaderTest::readBack(*out), wipeMasked(picture, 0, c.progress, 2, true, c.inverted),
                               "masked");
    }
}

TEST_F(WipeFilterTest, EachFigureEntryDrawsItsOwnMaskWithTheItemsShape)
{
    const Image picture = ShaderTest::fixture(9, 30, 16);
    ShaderTest::shared();
    const auto& items = System::Singleton<Resource::ResourceService>::getInstance()->transitions.items;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index].outline == nullptr || items[index].variant != 0) {
            continue;  // the sweeps and edges draw through other filters' hooks
        }
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "entry " << index << " 縦横比固定 " << keep);
            // Position 7.5 is halfway through the default phase of 15 frames, hence the progress
            // of 0.5 in the expected mask.
            FadeTiming timing(0, 59, 7.5);
            Effect::WipeFilter wipe;
            wipe.wipeKind.value = static_cast<std::int32_t>(index);
            wipe.keepAspect.value = keep;
            wipe.blur.setValueAt(4.5, 0);  // rounds to 5
            auto out = wipe.filterVideo(timing.context, ShaderTest::upload(picture));
            ShaderTest::expectNear(ShaderTest::readBack(*out), wipeMasked(picture, index, 0.5f, 5, keep, false),
                                   "masked");
        }
    }
}

TEST_F(WipeFilterTest, OutsideThePhasesOrWithoutAMaskThePicturePasses)
{
    struct Case {
        const char* name;
        double position;
        double in, out;
        std::int32_t kind;
    };
    // The two bad entries are placed at 7.5, inside the wipe-in, so the missing mask is the one
    // reason for the picture to pass. The first three cases use a valid entry and lie outside any
    // active phase.
    const Case cases[] = {
        {"middle of the object", 30, 0.5, 0.5, 0},
        {"no phases, first frame", 0, 0.0, 0.0, 0},
        {"no phases, last frame", 59, 0.0, 0.0, 0},
        {"an entry past the list", 7.5, 0.5, 0.5, 999},
        {"a negative entry", 7.5, 0.5, 0.5, -1},
    };
    const Image picture = ShaderTest::fixture(2, 12, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderTest::shared();
        FadeTiming timing(0, 59, c.position);
        Effect::WipeFilter wipe;
        wipe.fadeIn.setValueAt(c.in, 0);
        wipe.fadeOut.setValueAt(c.out, 0);
        wipe.wipeKind.value = c.kind;
        auto image = ShaderTest::upload(picture);
        const Media::ResourceBuffer* given = image.get();
        auto out = wipe.filterVideo(timing.context, std::move(image));
        ASSERT_EQ(out.get(), given);
        // Masking works in place and returns the same buffer too, so the pointer alone would prove
        // nothing; the pixels have to be compared as well.
        ShaderTest::expectNear(ShaderTest::readBack(*out), picture, "unchanged");
    }
}

}  // namespace
