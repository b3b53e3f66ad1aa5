// "基本出力" and "仮想バッファ出力": which way the picture goes into the frame or the
// temporary buffer, read back from the GPU.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../media/ObjectShaderSupport.h"
#include "VideoSectionFakes.h"
#include "effect/object/SimpleOutput.h"
#include "effect/object/TempBufferOutput.h"
#include "render/ResourceCache.h"

namespace simple_output_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;
using View = Render::RenderVideoTargetObjectView;

// A 4-pixel picture centred in 32 pixels starts at (32 - 4) / 2 = 14, a whole pixel, so placement
// without any offset needs no filtering.
constexpr int kFrame = 32;
constexpr int kPicture = 4;

void fixed(Effect::EffectItemNumber& item, double value)
{
    item.setValueAt(value, 0);
}

TEST(SimpleOutputTest, OutputViewRoundsThePositionAndScales)
{
    // The want fields hold the item values combined with the view set up in the loop: position (5,
    // -2), alpha 0.5, blend 3.
    struct Row {
        const char* name;
        double x;
        double y;
        double zoom;
        double transparency;
        std::int32_t blend;
        bool locked;
        float wantX;
        float wantY;
        float wantScale;
        float wantAlpha;
        std::int32_t wantBlend;
    };
    // Halves round away from zero: 10.5 gives 5 + 11 = 16 and -10.5 gives -2 - 11 = -13.
    // Transparency 50 halves the view's alpha, 0.5 × 0.5 = 0.25, and blend 0 means that the view's
    // mode 3 is kept.
    const Row rows[] = {
        {"defaults", 0, 0, 100, 0, 0, false, 5, -2, 1, 0.5f, 3},
        {"10.5 goes to 11", 10.5, -10.5, 100, 0, 0, false, 16, -13, 1, 0.5f, 3},
        {"0.49 stays", 0.49, -0.49, 100, 0, 0, false, 5, -2, 1, 0.5f, 3},
        {"locked keeps the position", 10, 20, 100, 0, 0, true, 5, -2, 1, 0.5f, 3},
        {"zoom 250", 0, 0, 250, 0, 0, false, 5, -2, 2.5f, 0.5f, 3},
        {"transparency 50", 0, 0, 100, 50, 0, false, 5, -2, 1, 0.25f, 3},
        {"a blend mode replaces the view's", 0, 0, 100, 0, 12, false, 5, -2, 1, 0.5f, 12},
    };
    for (const Row& row : rows) {
        Effect::SimpleOutput output;
        fixed(output.x, row.x);
        fixed(output.y, row.y);
        fixed(output.zoom, row.zoom);
        fixed(output.alpha, row.transparency);
        output.blend.value = row.blend;
        Render::RenderVideoTargetObject context;
        context.view.position[0] = 5;
        context.view.position[1] = -2;
        context.view.alpha = 0.5f;
        context.view.blend = 3;
        context.positionLocked = row.locked;
        const View got = output.getOutputView(context);
        EXPECT_FLOAT_EQ(got.position[0], row.wantX) << row.name;
        EXPECT_FLOAT_EQ(got.position[1], row.wantY) << row.name;
        // Zoom applies to each axis of the scale, not just to width and height.
        for (const float scale : got.scale) {
            EXPECT_FLOAT_EQ(scale, row.wantScale) << row.name;
        }
        EXPECT_FLOAT_EQ(got.alpha, row.wantAlpha) << row.name;
        EXPECT_EQ(got.blend, row.wantBlend) << row.name;
        EXPECT_FLOAT_EQ(context.view.position[0], 5.0f) << row.name << ": the context keeps its view";
    }
}

// exact is the answer given before drawing; the two Left flags tell whether the context still held
// its camera and group afterwards.
struct Drawn {
    Image frame;
    bool exact = false;
    bool cameraLeft = false;
    bool groupLeft = false;
};

// One "基本出力" draw of a 4 × 4 picture into an empty 32 × 32 frame; the context holds
// a camera and a group whose matrices would shrink and move the picture.
Drawn draw(const std::function<void(Effect::SimpleOutput&, Render::RenderVideoTargetObject&)>& setUp,
           const Image& picture, bool underControls)
{
    SectionTest::SlotLog log;
    SectionTest::SceneBuilder build(log);
    auto frame = ObjectTest::frame(ShaderTest::blank(kFrame, kFrame));
    Effect::SimpleOutput output;
    Render::RenderVideoTargetObject context;
    // The context gets a plain pointer, so build has to stay alive until the drawing is done.
    context.scene = build.scene.get();
    context.view.target = frame.get();
    if (underControls) {
        context.view.camera = build.control<SectionTest::FakeCamera>(0, L"カメラ制御", 0);
        auto group = build.control<SectionTest::FakeGroup>(1, L"グループ制御", 0);
        static_cast<SectionTest::FakeGroup&>(*group->effects.list.front()).dx = 6.0f;
        context.view.group = group;
    }
    // Runs after the controls are attached and before the question and the draw, so both see the
    // view exactly as the case left it.
    setUp(output, context);
    Drawn result;
    // Asked before outputVideo, because drawing can take the camera and group out of the context.
    result.exact = output.isPixelExact(context);
    output.outputVideo(context, *frame, ShaderTest::upload(picture));
    result.frame = ObjectTest::readBack(*frame);
    result.cameraLeft = context.view.camera != nullptr;
    result.groupLeft = context.view.group != nullptr;
    return result;
}

TEST(SimpleOutputTest, WholePixelPlacementsCopyPixelForPixel)
{
    using SetUp = std::function<void(Effect::SimpleOutput&, Render::RenderVideoTargetObject&)>;
    struct Row {
        const char* name;
        SetUp setUp;
        // Rows that are not exact leave left and top at 0, unused; their result is compared with a
        // second draw instead.
        bool exact;
        // Where the picture's top-left pixel lands, for exact rows.
        int left;
        int top;
    };
    // Gives the view a fresh layer matrix with only an offset set, which moves the picture by
    // whole pixels and keeps the copy exact.
    const auto layer = [](Render::RenderVideoTargetObject& c, std::int32_t x, std::int32_t y) {
        c.view.layerMatrix = std::make_shared<Render::LayerMatrix>();
        c.view.layerMatrix->x = x;
        c.view.layerMatrix->y = y;
    };
    // A centred 4 × 4 picture starts at 14 in a 32 × 32 frame.
    const Row rows[] = {
        {"X 10.5", [](auto& e, auto&) { fixed(e.x, 10.5); }, true, 25, 14},
        {"X -10.5", [](auto& e, auto&) { fixed(e.x, -10.5); }, true, 3, 14},
        {"Y 2.4", [](auto& e, auto&) { fixed(e.y, 2.4); }, true, 14, 16},
        {"locked", [](auto& e, auto& c) { fixed(e.x, 10); c.positionLocked = true; }, true, 14, 14},
        {"layer offset", [&](auto&, auto& c) { layer(c, 2, -3); }, true, 16, 11},
        {"layer offset and X", [&](auto& e, auto& c) { fixed(e.x, -4); layer(c, 1, 0); }, true, 11, 14},
        {"whole position and centre",
         [](auto& e, auto& c) {
             // The item's X and the view's position add up and the centre is subtracted: 14 + 5 +
             // 3 - 1 = 21 across and 14 - 6 = 8 down. The depth of 40 is a whole number, so it
             // neither moves the picture nor prevents the copy, unlike the depth of 0.5 further
             // down.
             fixed(e.x, 5);
             c.view.position[0] = 3;
             c.view.position[1] = -6;
             c.view.centre[0] = 1;
             c.view.position[2] = 40;
         },
         true, 21, 8},
        {"zoom 50", [](auto& e, auto&) { fixed(e.zoom, 50); }, false, 0, 0},
        {"position 0.5", [](auto&, auto& c) { c.view.position[0] = 0.5f; }, false, 0, 0},
        {"centre 0.25", [](auto&, auto& c) { c.view.centre[1] = 0.25f; }, false, 0, 0},
        {"depth 0.5", [](auto&, auto& c) { c.view.position[2] = 0.5f; }, false, 0, 0},
        {"rotation", [](auto&, auto& c) { c.view.rotation[2] = 90.0f; }, false, 0, 0},
        {"scale in the view", [](auto&, auto& c) { c.view.scale[0] = 2.0f; }, false, 0, 0},
        {"a position no 32-bit integer holds", [](auto&, auto& c) { c.view.position[0] = 3e9f; }, false, 0, 0},
    };
    // The rows that are not exact each break one condition: a scale, a rotation or a fraction in
    // position, centre or depth. The value 3e9 is whole but above 2147483647, so it cannot become
    // a 32-bit pixel offset and has to go the other way.
    const Image picture = ShaderTest::fixture(7, kPicture, kPicture);
    for (const Row& row : rows) {
        // Drawn with camera and group attached, so an exact row also proves that neither of them
        // moves the copied picture.
        const Drawn drawn = draw(row.setUp, picture, true);
        EXPECT_EQ(drawn.exact, row.exact) << row.name;
        if (!row.exact) {
            // As the quad draws without camera or group.
            const Drawn plain = draw(row.setUp, picture, false);
            // If the camera or the shifted group still had an effect, the two draws would differ.
            ShaderTest::expectNear(drawn.frame, plain.frame, row.name);
            EXPECT_FALSE(drawn.cameraLeft) << row.name;
            EXPECT_FALSE(drawn.groupLeft) << row.name;
            continue;
        }
        // The whole frame is compared, not just the picture's area, so stray pixels fail too.
        // Outside the picture the coordinates leave its 4 × 4 range, and the check relies on at()
        // giving an empty pixel there. The tolerance of zero rules out any filtering or blending
        // error.
        for (int y = 0; y < kFrame; ++y) {
            for (int x = 0; x < kFrame; ++x) {
                ObjectTest::expectPixelNear(drawn.frame.at(x, y), picture.at(x - row.left, y - row.top),
                                            std::string(row.name) + " at " + std::to_string(x) + "," +
                                                std::to_string(y),
                                            0.0f);
            }
        }
    }
}

// Half size about the centre: the quad path really scales.
TEST(SimpleOutputTest, ZoomDrawsAScaledQuad)
{
    // Eight pixels at 50 percent become four, again covering 14 to 17 in the frame. The picture is
    // opaque, so alpha alone shows the covered area, and exact 1 and 0 values at its border mean
    // sharp edges.
    const Image picture = ShaderTest::blank(8, 8, {0.5f, 0.25f, 0.125f, 1.0f});
    const Drawn drawn = draw([](auto& e, auto&) { fixed(e.zoom, 50); }, picture, true);
    for (int y = 0; y < kFrame; ++y) {
        for (int x = 0; x < kFrame; ++x) {
            const bool inside = x >= 14 && x < 18 && y >= 14 && y < 18;
            EXPECT_FLOAT_EQ(drawn.frame.at(x, y)[3], inside ? 1.0f : 0.0f) << x << "," << y;
        }
    }
}

struct TempRun {
    // Shares ownership of the buffer, which therefore outlives the cache that is local to
    // tempBuffer.
    std::shared_ptr<Media::ResourceBuffer> buffer;
    Image frame;
    bool pixelExact = false;
};

// Each picture through "仮想バッファ出力" in turn, into one cache, over one frame.
TempRun tempBuffer(const std::vector<Image>& pictures, const Image& frameContent)
{
    ShaderTest::shared();
    auto frame = ObjectTest::frame(frameContent);
    // About a million pixels, far more than these small pictures need, so the entry cannot be lost
    // to eviction between rounds.
    Render::ResourceCache cache(1u << 20);
    TempRun run;
    for (const Image& picture : pictures) {
        // The output and the context are new for each picture; only the cache and the frame carry
        // anything over from one to the next.
        Effect::TempBufferOutput output;
        Render::RenderVideoTargetObject context;
        context.resourceCache = &cache;
        context.view.target = frame.get();
        output.outputVideo(context, *frame, ShaderTest::upload(picture));
        // Overwritten in each round, so the result reports the last picture.
        run.pixelExact = context.pixelExact;
    }
    run.buffer = cache.find("tempbuffer");
    run.frame = ObjectTest::readBack(*frame);
    return run;
}

TEST(TempBufferOutputTest, TheBufferHoldsThePictureOneToOneAndTheFrameStays)
{
    const Image frame = ShaderTest::fixture(2, 8, 8);
    // Transparent pixels in a checker pattern over an earlier opaque picture.
    const Image earlier = ShaderTest::blank(5, 3, {0.25f, 0.5f, 0.75f, 1.0f});
    // Clear and half-transparent pixels would let the earlier opaque picture show through if the
    // buffer were blended over rather than replaced. Comparing with zero tolerance catches any
    // such rest.
    const Image later = ShaderTest::made(5, 3, [](int x, int y) {
        return (x + y) % 2 == 0 ? Pixel{0, 0, 0, 0} : Pixel{0.125f, 0.25f, 0.0625f, 0.5f};
    });
    const TempRun run = tempBuffer({earlier, later}, frame);
    ASSERT_TRUE(run.buffer);
    EXPECT_TRUE(run.pixelExact);
    ShaderTest::expectNear(ShaderTest::readBack(*run.buffer), later, "tempbuffer", 0.0f);
    ShaderTest::expectNear(run.frame, frame, "the frame", 0.0f);

    // A later picture of another size leaves its size.
    const TempRun sized = tempBuffer({earlier, ShaderTest::fixture(4, 6, 2)}, frame);
    // 6 × 2 is wider but lower than the earlier 5 × 3, so neither keeping the old buffer nor
    // growing it to cover both sizes would pass.
    ASSERT_TRUE(sized.buffer);
    EXPECT_EQ(sized.buffer->width, 6u);
    EXPECT_EQ(sized.buffer->height, 2u);
    ShaderTest::expectNear(ShaderTest::readBack(*sized.buffer), ShaderTest::fixture(4, 6, 2), "resized", 0.0f);
}

TEST(TempBufferOutputTest, OutputViewIsThePictureWhereItLies)
{
    Effect::TempBufferOutput output;
    Render::RenderVideoTargetObject context;
    // Each field starts away from its neutral value, so a reset that misses one axis is noticed.
    for (int i = 0; i < 3; ++i) {
        context.view.position[i] = 10.0f + float(i);
        context.view.rotation[i] = 30.0f;
        context.view.scale[i] = 2.0f;
        context.view.centre[i] = -3.0f;
    }
    context.view.alpha = 0.25f;
    context.view.blend = 4;
    const View view = output.getOutputView(context);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.position[i], 0.0f);
        EXPECT_EQ(view.rotation[i], 0.0f);
        EXPECT_EQ(view.scale[i], 1.0f);
        EXPECT_EQ(view.centre[i], 0.0f);
    }
    // Alpha goes back from 0.25 to 1 together with the placement, while the blend mode is passed
    // through.
    EXPECT_EQ(view.alpha, 1.0f);
    EXPECT_EQ(view.blend, 4) << "the other fields stay";
}

}  // namespace

}  // namespace simple_output_test
