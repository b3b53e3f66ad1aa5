// The inputs that take their content from the render itself: the frame drawn so far, the
// object drawn before, the sound mixed so far and the composite of the following layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "VideoSectionFakes.h"
#include "effect/object/AudioBufferLoad.h"
#include "effect/object/BeforeObjectLoad.h"
#include "effect/object/FrameLoad.h"
#include "effect/object/ObjectComposite.h"
#include "media/AudioBuffer.h"
#include "render/RenderAudioTargetObject.h"
#include "render/VideoRenderSection.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// Drives four inputs directly through their input methods, and one of them also through a whole
// render section, comparing pixels or samples read back with the source content. The frame and
// sound cases check that what comes back keeps its content even when the source is cleared in the
// same call. The previous-object case passes one image along three layers and then checks that a
// take empties the slot. The composite cases go from size arithmetic to a picture that lives
// across several calls and ends with the stored placement, so the order of calls matters there.
TEST(FrameLoadTest, CopiesTheFrameWithOrWithoutAlphaAndClearsIt)
{
    // Premultiplied, some pixels translucent.
    const Image content = ShaderTest::made(6, 4, [](int x, int y) {
        // Odd columns are half transparent, and these are the pixels that show whether the opaque
        // setting really forces alpha to 1. For example x = 1, y = 1 gives 0.05, 0.1, 0.125 with
        // alpha 0.5.
        const float a = x % 2 == 0 ? 1.0f : 0.5f;
        return Pixel{0.1f * float(x) * a, 0.2f * float(y) * a, 0.25f * a, a};
    });
    for (const bool keepAlpha : {true, false}) {
        for (const bool clear : {false, true}) {
            const std::string what = std::string(keepAlpha ? "alpha kept" : "opaque") + (clear ? ", cleared" : "");
            // Each combination needs its own frame, because a cleared one would leave nothing for
            // the next to copy.
            auto frame = ObjectTest::frame(content);
            Effect::FrameLoad input;
            input.keepAlpha.value = keepAlpha;
            input.clearFrame.value = clear;
            Render::RenderVideoTargetObject context;
            context.view.target = frame.get();
            const auto image = input.inputVideo(context);
            ASSERT_TRUE(image) << what;
            const Image got = ShaderTest::readBack(*image);
            if (keepAlpha) {
                // Tolerance zero: the copy must be exact, and with clearing on this also proves
                // that it was taken before the frame was wiped.
                ShaderTest::expectNear(got, content, what, 0.0f);
            } else {
                for (const Pixel& p : got.pixels) {
                    EXPECT_EQ(p[3], 1.0f) << what;
                }
            }
            // Read only after the input has run, so it shows what the next object would draw onto.
            const Image left = ObjectTest::readBack(*frame);
            ShaderTest::expectNear(left, clear ? ShaderTest::blank(6, 4) : content, what + ": the frame", 0.0f);
        }
    }
    Effect::FrameLoad input;
    // The view's target is left unset, and the input must answer that with an empty result.
    Render::RenderVideoTargetObject none;
    EXPECT_FALSE(input.inputVideo(none)) << "no frame, no image";
}

TEST(AudioBufferLoadTest, ClonesTheMixAndClearsItWhenAsked)
{
    for (const bool clear : {true, false}) {
        Media::AudioBuffer mix;
        mix.resize(5, 2);
        for (int i = 0; i < 5; ++i) {
            // The channels differ in sign and scale, so swapped or doubled channels show up.
            // Sample 4, for instance, is 0.4 on the first and -0.8 on the second.
            mix.getChannelData(0)[i] = 0.1f * float(i);
            mix.getChannelData(1)[i] = -0.2f * float(i);
        }
        Effect::AudioBufferLoad input;
        input.clearBuffer.value = clear;
        Render::RenderAudioTargetObject context;
        context.mixBlock = &mix;
        const auto block = input.inputAudio(context);
        ASSERT_TRUE(block);
        // Has to stop the test on a mismatch, since the loop below indexes five samples of the
        // block.
        ASSERT_EQ(block->sampleCount, 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(block->getChannelData(0)[i], 0.1f * float(i));
            EXPECT_FLOAT_EQ(block->getChannelData(1)[i], -0.2f * float(i));
            // With clearing on, the mix reads zero while the block still holds the old samples, so
            // the block cannot share storage with the mix.
            EXPECT_FLOAT_EQ(mix.getChannelData(0)[i], clear ? 0.0f : 0.1f * float(i));
            EXPECT_FLOAT_EQ(mix.getChannelData(1)[i], clear ? 0.0f : -0.2f * float(i));
        }
    }
}

// Through a section: the previous object's image reaches the input once.
TEST(BeforeObjectLoadTest, TakesTheImageOfTheObjectDrawnBeforeOnce)
{
    ShaderTest::shared();
    SectionTest::SlotLog log;
    SectionTest::Host host;
    Media::RenderBuffer target{Media::Direct3DService::Get().pixelFormat, 1, 0};
    SectionTest::SceneBuilder build(log);
    build.target = &target;

    const Image picture = ShaderTest::fixture(3, 5, 3);
    auto first = build.input(0);
    // Both this lambda and the output hooks capture locals by reference, so picture and seen must
    // outlive the section's work.
    static_cast<SectionTest::FakeEffect&>(*first->effects.list[0]).makeImage = [&] {
        return ShaderTest::upload(picture);
    };
    std::vector<std::string> seen;
    const auto record = [&](const std::shared_ptr<Edit::Object>& object) {
        // Index 1 is the output effect in all three objects. The cast is valid only for a
        // FakeEffect, which is why the hook never goes on index 0, where layers 1 and 2 hold the
        // real input.
        static_cast<SectionTest::FakeEffect&>(*object->effects.list[1]).onOutput =
            [&](Render::RenderVideoTargetObject& context, Media::RenderBuffer&, Media::ResourceBuffer& image) {
                seen.push_back(std::to_string(context.layer) + ": " + std::to_string(image.width) + "x" +
                               std::to_string(image.height));
                ShaderTest::expectNear(ShaderTest::readBack(image), picture, "the previous object's image");
            };
    };
    record(first);
    for (const std::int32_t layer : {1, 2}) {
        auto object = build.add(layer, {std::make_shared<SectionTest::FakeEffect>(log, L"直前オブジェクト",
                                                                                   Effect::EffectKind::Input),
                                        build.effect(L"テスト出力", Effect::EffectKind::Output)});
        // Swapped in before the section is built, so the fake input first in the list never
        // supplies an image for this layer.
        object->effects.list.front() = std::make_shared<Effect::BeforeObjectLoad>();
        record(object);
    }
    {
        Render::VideoRenderSection section(host, *build.scene, 0, target, nullptr, nullptr, 10, false, 0.0);
    }
    // The hooks may still be running on the object thread; reading seen before it is idle would
    // race with their push_back.
    host.objectThread.waitIdle();
    // Layer 1 takes layer 0's image and hands it on as its own; layer 2 takes layer 1's.
    EXPECT_EQ(seen, (std::vector<std::string>{"0: 5x3", "1: 5x3", "2: 5x3"}));

    // Nothing drawn before: nothing drawn.
    Render::RenderVideoTargetObject alone;
    // The same host has just served the section, so the empty result expected next also requires
    // that no image was left in its slot.
    alone.worker = &host;
    Effect::BeforeObjectLoad input;
    EXPECT_FALSE(input.inputVideo(alone));
    host.lastImage = ShaderTest::upload(picture);
    EXPECT_TRUE(input.inputVideo(alone));
    EXPECT_FALSE(input.inputVideo(alone)) << "the slot is empty after a take";
}

// Builds a view from a position and one scale for all axes; everything else keeps its default.
Render::RenderVideoTargetObjectView placed(float x, float y, float z, float scale = 1.0f)
{
    Render::RenderVideoTargetObjectView view;
    view.position[0] = x;
    view.position[1] = y;
    view.position[2] = z;
    for (float& s : view.scale) {
        s = scale;
    }
    return view;
}

// The expected sizes follow one pattern per axis: take the largest distance of a projected corner
// from the centre, round down, add 1 and double. The result never falls below the current size nor
// exceeds 16384.
TEST(ObjectCompositeTest, RequiredSizeHoldsTheProjectedCorners)
{
    using Size = Effect::ObjectComposite::Size;
    struct Row {
        const char* name;
        Render::RenderVideoTargetObjectView view;
        std::uint32_t width;
        std::uint32_t height;
        // The size already reached, which acts as a lower bound for the result.
        Size current;
        Size want;
    };
    // Moved right: 10 + 4 = 14, plus 1 is 15, doubled 30. Moved up, odd: 2.5 rounds down to 2 and
    // gives 6 across, while 3.5 + 2.5 = 6 gives 14 down. At z = 1024 the picture is halved, so 4
    // becomes 2 and the side is 6. With no corner in front of the eye the distance is 0, which
    // leaves the minimum of 2.
    const Row rows[] = {
        {"centred", placed(0, 0, 0), 8, 6, {0, 0}, {10, 8}},
        {"moved right", placed(10, 0, 0), 8, 6, {0, 0}, {30, 8}},
        {"moved up, odd", placed(0, -3.5f, 0), 5, 5, {0, 0}, {6, 14}},
        {"doubled", placed(0, 0, 0, 2.0f), 8, 6, {0, 0}, {18, 14}},
        {"farther away shrinks", placed(0, 0, 1024), 8, 8, {0, 0}, {6, 6}},
        {"a smaller object keeps the size", placed(1, 1, 0), 2, 2, {20, 30}, {20, 30}},
        {"behind the eye counts for nothing", placed(0, 0, -2000), 8, 6, {0, 0}, {2, 2}},
        {"behind the eye keeps the size", placed(40, 0, -1024), 8, 6, {12, 10}, {12, 10}},
        {"just in front of the eye stops at 16384", placed(5, 5, -1023.99f), 8, 8, {0, 0}, {16384, 16384}},
        {"far out stops at 16384", placed(1e6f, 0, 0), 8, 8, {0, 0}, {16384, 10}},
    };
    for (const Row& row : rows) {
        const Size got = Effect::ObjectComposite::requiredSize(row.view, row.width, row.height, row.current);
        EXPECT_EQ(got.width, row.want.width) << row.name;
        EXPECT_EQ(got.height, row.want.height) << row.name;
    }
}

// Paints the whole composite picture one colour, as a drawn object would.
void paint(Media::ResourceBuffer& buffer, const Pixel& colour)
{
    buffer.clear(colour.data());
}

// One composite is used throughout and each step depends on the one before: create, paint, keep,
// grow, hand over, start again.
TEST(ObjectCompositeTest, ThePictureOnlyGrowsKeepsEarlierDrawingsCentredAndIsHandedOver)
{
    ShaderTest::shared();
    Effect::ObjectComposite composite;
    Media::ResourceBuffer* picture = &composite.getCompositeBuffer(placed(0, 0, 0), 4, 2);
    // Half of 4 is 2, plus 1 and doubled is 6; half of 2 is 1, which gives 4.
    EXPECT_EQ(picture->width, 6u);
    EXPECT_EQ(picture->height, 4u);
    ShaderTest::expectNear(ShaderTest::readBack(*picture), ShaderTest::blank(6, 4), "a new picture is empty", 0.0f);
    // Premultiplied, so this is full red at half opacity.
    const Pixel red{0.5f, 0.0f, 0.0f, 0.5f};
    paint(*picture, red);

    // A smaller object and one behind the eye leave it as it is.
    EXPECT_EQ(&composite.getCompositeBuffer(placed(0, 0, 0), 2, 2), picture);
    // Its size of 400 x 400 would force a large growth if corners behind the eye were counted.
    EXPECT_EQ(&composite.getCompositeBuffer(placed(0, 0, -5000), 400, 400), picture);

    // A wider one: 6 x 4 grows to 12 x 4 with the old picture at (3, 0).
    Media::ResourceBuffer& grown = composite.getCompositeBuffer(placed(2.5f, 0, 0), 6, 2);
    // The right edge lies at 2.5 + 3 = 5.5, which rounds down to 5, plus 1 is 6, doubled 12. The
    // height needs only 4, so it stays.
    EXPECT_EQ(grown.width, 12u);
    EXPECT_EQ(grown.height, 4u);
    const Image after = ShaderTest::readBack(grown);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The old picture stays centred: (12 - 6) / 2 = 3 columns are added on each side, so
            // it covers columns 3 to 8.
            const bool old = x >= 3 && x < 9;
            ObjectTest::expectPixelNear(after.at(x, y), old ? red : Pixel{0, 0, 0, 0},
                                        "grown at " + std::to_string(x) + "," + std::to_string(y), 0.0f);
        }
    }

    // The image pass hands the picture over; the next frame starts empty.
    Render::RenderVideoTargetObject context;
    // This flag makes the input return the picture, and the call resets it.
    context.placementChanged = true;
    const auto handed = composite.inputVideo(context);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->width, 12u);
    EXPECT_FALSE(context.placementChanged);
    Media::ResourceBuffer& next = composite.getCompositeBuffer(placed(0, 0, 0), 2, 2);
    // A width of 4 rather than 12 shows that the grown size went with the handed-over picture.
    EXPECT_EQ(next.width, 4u);
    ShaderTest::expectNear(ShaderTest::readBack(next), ShaderTest::blank(4, 4), "the next frame's picture", 0.0f);
}

// The placement pass stores where the composite stands and returns nothing.
TEST(ObjectCompositeTest, PlacementPassStoresTheCompositesMatrices)
{
    SectionTest::SlotLog log;
    SectionTest::SceneBuilder build(log);
    auto object = build.add(0, {std::make_shared<SectionTest::FakeEffect>(log, L"テスト入力", Effect::EffectKind::Input),
                                build.effect(L"テスト出力", Effect::EffectKind::Output)});
    auto composite = std::make_shared<Effect::ObjectComposite>();
    object->effects.list.front() = composite;
    auto* output = static_cast<SectionTest::FakeEffect*>(object->effects.list[1].get());
    // The context's view sets only x and y; the depth of 30 reaches the composite's position from
    // the output effect.
    output->depth = 30.0f;
    Render::RenderVideoTargetObject context;
    context.scene = build.scene.get();
    context.object = object;
    context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
    context.view.position[0] = 12.0f;
    context.view.position[1] = -5.0f;
    EXPECT_FALSE(composite->inputVideo(context));
    EXPECT_EQ(composite->position[0], 12.0f);
    EXPECT_EQ(composite->position[2], 30.0f);
    // The expected matrices use the combined position 12, -5, 30. The 64 x 48 must agree with the
    // screen size the composite finds through the context.
    const auto view = Render::RenderVideoTargetObject::getScreenMatrix(placed(12, -5, 30), 64.0f, 48.0f);
    const auto local = Render::RenderVideoTargetObject::getLocalMatrix(placed(12, -5, 30));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(composite->getViewMatrix(context).m[i][j], view.m[i][j]);
            EXPECT_FLOAT_EQ(composite->getParentMatrix(context).m[i][j], local.m[i][j]);
            // Depth dropped.
            EXPECT_FLOAT_EQ(composite->getWorldMatrix(context).m[i][j], j == 2 ? 0.0f : local.m[i][j]);
        }
    }
}

}  // namespace
