// "部分フィルタ": its filters' picture written back inside or outside a placed mask.
#include "effect/object/PartEffect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MovementModes.h"
#include "RegistryFixture.h"
#include "effect/movement/MovementLookup.h"
#include "filter/BlurReference.h"
#include "media/RenderBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"
#include "tests/media/ShaderTestSupport.h"

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

constexpr int kFrameWidth = 32;
constexpr int kFrameHeight = 24;
constexpr double kMaskPi = 3.14159265358979323846;

// The result is half the difference in size, plus the centre offset, less the filter's movement.
// In the last row this gives 4 + 2.5 + 1 = 7.5 and so 8, and 3 + 0.25 - 1.75 = 1.5 and so 2. It is
// the point of the filtered picture that falls on the frame's top left pixel.
TEST(PartEffectGeometry, PlacementOfTheFilteredPictureRoundsHalvesAwayFromZero)
{
    struct Row {
        const char* name;
        std::uint32_t filteredWidth, filteredHeight;
        float centreX, centreY, x, y;
        std::int32_t dx, dy;
    };
    const Row rows[] = {
        {"the frame's size", 32, 24, 0, 0, 0, 0, 0, 0},
        {"grown by a blur", 42, 34, 0, 0, 0, 0, 5, 5},
        {"one larger: 0.5 gives 1", 33, 25, 0, 0, 0, 0, 1, 1},
        {"one smaller: -0.5 gives -1", 31, 23, 0, 0, 0, 0, -1, -1},
        {"a centre offset", 36, 24, 0.5f, -1.5f, 0, 0, 3, -2},
        {"moved by a filter", 32, 24, 0, 0, 3.0f, -4.0f, -3, 4},
        {"larger, offset and moved: 7.5 and 1.5", 40, 30, 2.5f, 0.25f, -1.0f, 1.75f, 8, 2},
    };
    for (const Row& row : rows) {
        const auto got = Effect::PartEffect::placement(row.filteredWidth, row.filteredHeight, kFrameWidth,
                                                       kFrameHeight, row.centreX, row.centreY, row.x, row.y);
        EXPECT_EQ(got[0], row.dx) << row.name;
        EXPECT_EQ(got[1], row.dy) << row.name;
    }
}

// The requested size divided by the longer side before the blur gives one scale, which is applied
// to the blurred sides. For 300 x 150 at size 100 that is a third, so 100 x 50; with a blur from
// 100 to 120 it stays 1, and the mask becomes 120 wide instead of shrinking back to 100.
TEST(PartEffectGeometry, MaskSizeFromSizeAspectAndBlur)
{
    struct Row {
        const char* name;
        std::uint32_t width, height, blurredWidth, blurredHeight;
        std::int32_t size;
        // A fraction from -1 to 1, while the row names quote the percent value. A positive one
        // narrows the width, a negative one the height.
        double aspect;
        double maskWidth, maskHeight;
    };
    const Row rows[] = {
        {"サイズ 200, 縦横比 50", 200, 200, 200, 200, 200, 0.5, 100, 200},
        {"縦横比 -50", 200, 200, 200, 200, 200, -0.5, 200, 100},
        {"an image of its own size fits its longer side", 300, 150, 300, 150, 100, 0.0, 100, 50},
        {"the blur widens the mask", 100, 100, 120, 120, 100, 0.0, 120, 120},
    };
    for (const Row& row : rows) {
        const auto got = Effect::PartEffect::maskSize(row.width, row.height, row.blurredWidth, row.blurredHeight,
                                                      row.size, row.aspect);
        EXPECT_DOUBLE_EQ(got[0], row.maskWidth) << row.name;
        EXPECT_DOUBLE_EQ(got[1], row.maskHeight) << row.name;
    }
}

TEST(PartEffectGeometry, ConstantsAtThirtyDegrees)
{
    // The origin is minus half the frame, less the mask's position: -960 - 10 = -970 and -540 + 5
    // = -535. Adding a pixel position to it gives the distance from the mask's centre. The sizes
    // are passed as reciprocals, 1 / 80 and 1 / 40.
    const Effect::PartEffect::Constant c =
        Effect::PartEffect::constants({3, -2}, 1920, 1080, 10.0, -5.0, {80.0, 40.0}, 30.0);
    EXPECT_EQ(c.offset[0], 3);
    EXPECT_EQ(c.offset[1], -2);
    EXPECT_FLOAT_EQ(c.origin[0], -970.0f);
    EXPECT_FLOAT_EQ(c.origin[1], -535.0f);
    EXPECT_FLOAT_EQ(c.inverseSize[0], 0.0125f);
    EXPECT_FLOAT_EQ(c.inverseSize[1], 0.025f);
    EXPECT_NEAR(c.sine, 0.5f, 1e-7f);
    EXPECT_NEAR(c.cosine, 0.8660254f, 1e-7f);
}

// A filter that replaces the picture by another one and moves it as filters do.
class PaintFilter final : public Effect::EffectBase {
public:
    explicit PaintFilter(Image painting, float centreX = 0.0f, float centreY = 0.0f)
        : EffectBase(L"塗り", Effect::EffectKind::Filter, Effect::EffectMedia::Video),
          painting(std::move(painting)), centreX(centreX), centreY(centreY)
    {
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PaintFilter>(painting); }
    // The incoming picture is ignored, so pixels of the painting in the frame can only have come
    // through this filter. The centre goes into the context, because a filter that changes the
    // size reports the shift there and the write-back has to allow for it.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&&) override
    {
        context.view.centre[0] = centreX;
        context.view.centre[1] = centreY;
        return ShaderTest::upload(painting);
    }
    const Image painting;
    const float centreX;
    const float centreY;
};

// The settings of one run. The defaults are an upright, unblurred mask of size 100 in the middle
// of the frame. The angle is in degrees, and the aspect is a fraction that run turns into the
// effect's percent value.
struct Mask {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    int size = 100;
    double aspect = 0.0;
    int blur = 0;
    bool invert = false;
};

class PartEffectDraw : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // Has to come before the render buffer is made below, which needs the GPU services.
        ShaderTest::shared();
        scene.width = kFrameWidth;
        scene.height = kFrameHeight;
        picture = ShaderTest::fixture(3, kFrameWidth, kFrameHeight);
        // Larger than the frame, its centre moved by (0.5, 0.5): frame pixel p shows (p.x + 3, p.y + 2),
        // 2.5 and 1.5 rounded away from zero.
        painting = ShaderTest::fixture(11, 36, 26);
        frame = std::make_unique<Media::RenderBuffer>();
    }

    Render::RenderVideoTargetObject contextFor(const std::shared_ptr<Edit::Object>& object)
    {
        // The context holds plain pointers to the fixture's scene and frame, so it must not
        // outlive the test.
        Render::RenderVideoTargetObject context;
        context.scene = &scene;
        context.layer = 0;
        context.frame = 5;
        context.time = 5.0;
        context.object = object;
        context.view.target = frame.get();
        // Comes after frame, time and object are set. A test that changes the frame or the time
        // afterwards has to call it again.
        context.updateSectionTime();
        return context;
    }

    // The frame after the partial filter of the mask ran over the picture; mask, when given,
    // receives the mask image the effect fetches.
    Image run(const Mask& m, const std::function<void(Effect::PartEffect&)>& choose, Image* mask = nullptr)
    {
        effect = std::make_shared<Effect::PartEffect>();
        effect->createResource();
        effect->x.setValueAt(m.x, 0);
        effect->y.setValueAt(m.y, 0);
        effect->angle.setValueAt(m.angle, 0);
        effect->size.setValueAt(m.size, 0);
        effect->aspect.setValueAt(m.aspect * 100.0, 0);
        effect->blur.setValueAt(m.blur, 0);
        effect->invert.value = m.invert;
        // Picks the mask's source last, on top of the settings above.
        choose(*effect);
        auto object = std::make_shared<Edit::Object>(0, 0, 99);
        // The partial filter stands first and the painter behind it: the filters that follow it in
        // the object are the ones whose result it writes back.
        object->effects.list = {effect, std::make_shared<PaintFilter>(painting, 0.5f, 0.5f)};
        frame->createTexture2D(kFrameWidth, kFrameHeight);
        // Each run starts from a fresh copy of the picture, so the runs of a table do not build on
        // each other.
        ShaderTest::set().copyShader.draw(*frame, *ShaderTest::upload(picture));
        Render::RenderVideoTargetObject context = contextFor(object);
        // The two calls go in this order, input before control, on one context; the frame is read
        // back only after both.
        effect->preInputVideo(context);
        effect->controlVideo(context);
        if (mask != nullptr) {
            // Fetched from the mask item itself, so this is the image before any blur. The
            // reference has to blur it on its own.
            auto image = effect->mask.getImage(context, std::uint32_t(m.size), std::uint32_t(m.size));
            *mask = ShaderTest::readBack(*image);
        }
        return ShaderTest::readBack(*frame->copyToResourceBuffer(true));
    }

    // The shift stays inside the 36 x 26 painting: the last frame pixel (31, 23) reads (34, 25).
    Pixel filteredAt(int x, int y) const { return painting.at(x + 3, y + 2); }

    // The painting written back through the mask image (its size before the blur is the size
    // asked for), placed, turned and weighed as the shader is asked to.
    Image reference(const Mask& m, const Image& maskImage, int unblurredSide) const
    {
        // The scale from image pixels to the requested size. A blurred image is larger than the
        // side given here, so the scaled mask grows past the requested size, as it does in the
        // effect.
        const double u = double(m.size) / unblurredSide;
        double mw = maskImage.width * u;
        double mh = maskImage.height * u;
        if (m.aspect > 0) {
            mw *= 1.0 - m.aspect;
        } else if (m.aspect < 0) {
            mh *= 1.0 + m.aspect;
        }
        const double t = m.angle * kMaskPi / 180.0;
        return ShaderTest::made(kFrameWidth, kFrameHeight, [&](int x, int y) {
            // From the mask centre, turned back by the angle (y grows downwards).
            const double qx = x + 0.5 - kFrameWidth / 2.0 - m.x;
            const double qy = y + 0.5 - kFrameHeight / 2.0 - m.y;
            // The inverse turn: instead of turning the mask, each pixel is taken back into the
            // mask's upright axes, where the width and height apply directly.
            const double lx = qx * std::cos(t) + qy * std::sin(t);
            const double ly = qy * std::cos(t) - qx * std::sin(t);
            // Dividing by the mask's size and adding 0.5 moves the range from the centre to 0 to
            // 1; a point beyond that samples the border.
            const Pixel s = ShaderTest::bilinearBorder(maskImage, float(lx / mw + 0.5), float(ly / mh + 0.5));
            // The weight is the brightness of the mask. The three factors add up to 1, so a white
            // pixel gives the full weight.
            float w = 0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2];
            // Inverted after the lookup, so the area outside the mask changes sides as well and
            // not only the pixels inside it.
            if (m.invert) {
                w = 1.0f - w;
            }
            // A weight of 0 keeps the picture and 1 takes the filtered pixel.
            return ShaderTest::mix(picture.at(x, y), filteredAt(x, y), w);
        });
    }

    Image wholeFiltered() const
    {
        return ShaderTest::made(kFrameWidth, kFrameHeight, [&](int x, int y) { return filteredAt(x, y); });
    }

    Edit::Scene scene{0, 0};
    Image picture;
    Image painting;
    // Made once the GPU services exist.
    std::unique_ptr<Media::RenderBuffer> frame;
    // Kept in the fixture so that a test can read the mask size the effect worked out in the last
    // run.
    std::shared_ptr<Effect::PartEffect> effect;
};

const auto kNoMask = [](Effect::PartEffect& e) {
    // All three sources, figure, scene and file, have to be unset before the effect counts as
    // having no mask.
    e.mask.figureIndex = -1;
    e.mask.sceneId = -1;
    e.mask.path.clear();
};
const auto kCircle = [](Effect::PartEffect& e) { e.mask.figureIndex = 1; };
// The mask item takes it; the image cache that would read it is not there.
const auto kUnreadable = [](Effect::PartEffect& e) { e.mask.setFilePath(L"/nowhere/mask.png"); };

TEST_F(PartEffectDraw, WholeFrameOrNothing)
{
    // Having no mask and having an empty one are opposites: without a mask the filter covers the
    // whole frame, while a mask that is empty lets nothing through. Inverting swaps the result in
    // both cases.
    struct Row {
        const char* name;
        std::function<void(Effect::PartEffect&)> choose;
        Mask mask;
        bool filtered;
    };
    Mask inverted;
    inverted.invert = true;
    Mask wide;
    // A fraction of 1 multiplies the width by 0 and -1 does the same to the height, so the mask
    // has no area.
    wide.aspect = 1.0;
    Mask tall;
    tall.aspect = -1.0;
    Mask wideInverted = wide;
    wideInverted.invert = true;
    Mask tallInverted = tall;
    tallInverted.invert = true;
    Mask none;
    none.size = 0;
    Mask noneInverted = none;
    noneInverted.invert = true;
    const Row rows[] = {
        {"no mask: the whole frame", kNoMask, Mask{}, true},
        {"no mask, inverted: nothing", kNoMask, inverted, false},
        {"縦横比 100: nothing", kCircle, wide, false},
        {"縦横比 -100: nothing", kCircle, tall, false},
        {"縦横比 100, inverted: the whole frame", kCircle, wideInverted, true},
        {"縦横比 -100, inverted: the whole frame", kCircle, tallInverted, true},
        {"サイズ 0: nothing", kCircle, none, false},
        {"サイズ 0, inverted: the whole frame", kCircle, noneInverted, true},
        {"a mask without an image is empty: nothing", kUnreadable, Mask{}, false},
        {"a mask without an image, inverted: the whole frame", kUnreadable, inverted, true},
    };
    for (const Row& row : rows) {
        const Image got = run(row.mask, row.choose);
        // The frame must equal one of the two pictures throughout, so a stray pixel along a mask
        // edge fails too.
        ShaderTest::expectNear(got, row.filtered ? wholeFiltered() : picture, row.name);
    }
}

TEST_F(PartEffectDraw, CircleMaskMatchesTheCpuReference)
{
    for (const bool invert : {false, true}) {
        Mask m;
        // Position, turn and aspect are all non-trivial at once, so a swapped sign or a wrong
        // order of the steps shows in the result.
        m.x = 3.0;
        m.y = -2.0;
        m.angle = 30.0;
        m.size = 14;
        m.aspect = 0.25;
        m.invert = invert;
        Image maskImage;
        const Image got = run(m, kCircle, &maskImage);
        // The image is fetched at the size asked for, which makes the reference's scale exactly 1.
        ASSERT_EQ(maskImage.width, 14);
        // 10.5 rounds up to 11. The reference keeps the unrounded 10.5, so the rounded value is
        // not the one used for drawing.
        EXPECT_EQ(effect->maskWidth, 11) << "14 x 0.75, rounded";
        EXPECT_EQ(effect->maskHeight, 14);
        // The tolerance of 0.006 is about one and a half steps of an 8-bit channel, to allow for
        // the GPU's filtering.
        ShaderTest::expectNear(got, reference(m, maskImage, 14), invert ? "inverted" : "normal", 6e-3f);
    }
}

TEST_F(PartEffectDraw, TheMaskIsBlurredByTheRegisteredBlurAndGrowsWithIt)
{
    // Registers the effects, among them the blur that the mask is sent through. The next test
    // leaves this call out to see what happens without it.
    start();
    Mask m;
    m.x = -4.0;
    m.size = 12;
    m.blur = 3;
    Image maskImage;
    const Image got = run(m, kCircle, &maskImage);
    const Image blurred = TestSupport::blurReference(maskImage, 3, 0.0f, 0, 0);
    // If the blur did not enlarge the image, the comparisons below would prove nothing about the
    // growth.
    ASSERT_GT(blurred.width, 12);
    EXPECT_EQ(effect->maskWidth, blurred.width);
    // 12 is the side before the blur, so the blurred image is drawn at its own size and not
    // squeezed into 12 pixels.
    ShaderTest::expectNear(got, reference(m, blurred, 12), "blurred", 6e-3f);
}

TEST_F(PartEffectDraw, AMissingDefaultBlurEndsTheDraw)
{
    Mask m;
    m.blur = 2;
    // Stays in place when nothing is thrown, so the comparison below fails with a readable text.
    std::string error = "no error";
    try {
        run(m, kCircle);
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error,
              "default effect not found\n\n[Note]\nEffect::BokashiFilter\n\n[Place]\n"
              "Effect::EffectService::getDefaultEffect()");
    // The picture was copied into the frame before the effect ran. The exception has to come
    // before the effect writes anything.
    ShaderTest::expectNear(ShaderTest::readBack(*frame->copyToResourceBuffer(true)), picture, "frame unchanged");
}

TEST_F(PartEffectDraw, SizeAndAspectGiveTheMaskRectangleThatTheHandlesShowTurnedAboutItsCentre)
{
    // The moving rows name a movement mode in their values, and it has to be known before they are
    // parsed.
    TestSupport::addMovementModes();
    // サイズ 200 with 縦横比 50: a 100 × 200 mask.
    Mask drawn;
    drawn.size = 200;
    drawn.aspect = 0.5;
    // Run for its side effect: the handles are built from the mask size that a draw leaves in the
    // effect. 200 x (1 - 0.5) gives the width of 100.
    run(drawn, kCircle);
    ASSERT_EQ(effect->maskWidth, 100);
    ASSERT_EQ(effect->maskHeight, 200);

    struct Handle {
        std::int32_t kind;
        std::uint32_t flags;
        std::int32_t index;
        // The mask's centre and turn in degrees.
        double x, y, degrees;
    };
    struct Row {
        const char* name;
        std::function<void(Effect::PartEffect&)> choose;
        // A moving value lists one number for each point, then the mode. Frame 45 lies halfway
        // between the points at 30 and 60, so X goes from 4 to 8 and gives 6, and the angle from
        // 30 to 60 gives 45.
        const char* x;
        const char* angle;
        bool focused;
        std::vector<Handle> expected;
        bool path;
    };
    constexpr std::uint32_t kOwn = 0x10000;
    constexpr std::uint32_t kPoint = 0x8000;
    // Missing only when the mask is fixed and its object has the focus; the other current handles
    // carry it.
    constexpr std::uint32_t kNotFixed = 0x20000000;
    constexpr std::uint32_t kSection = 0x80000;
    constexpr std::int32_t kEvery = Effect::AnchorEffectBase::everyPoint;
    const Row rows[] = {
        {"no mask: no handles", kNoMask, "5", "30", true, {}, false},
        {"fixed, focused", kCircle, "5", "30", true,
         {{10, kPoint | kOwn, kEvery, 5, -3, 30}, {9, kOwn | kPoint, kEvery, 5, -3, 30}}, false},
        {"fixed, not focused", kCircle, "5", "30", false,
         {{10, kPoint | kOwn | kNotFixed, kEvery, 5, -3, 30}, {9, kOwn | kPoint | kNotFixed, kEvery, 5, -3, 30}}, false},
        // Points at frames 0, 30, 60 and 90; at frame 45 X is 6 and the mask turned by 45.
        {"moving, focused", kCircle, "0,4,8,12,直線移動,0", "0,30,60,90,直線移動,0", true,
         {{10, kPoint | kOwn | kNotFixed, kEvery, 6, -3, 45}, {9, kOwn | kPoint | kNotFixed, kEvery, 6, -3, 45},
          {10, kPoint | kSection, 0, 0, -3, 0}, {9, kSection | kPoint, 0, 0, -3, 0},
          {10, kPoint | kSection, 1, 4, -3, 30}, {9, kSection | kPoint, 1, 4, -3, 30},
          {10, kPoint | kSection, 2, 8, -3, 60}, {9, kSection | kPoint, 2, 8, -3, 60},
          {10, kPoint | kSection, 3, 12, -3, 90}, {9, kSection | kPoint, 3, 12, -3, 90}},
         true},
        {"moving, not focused: the current handles only", kCircle, "0,4,8,12,直線移動,0", "0,30,60,90,直線移動,0",
         false, {{10, kPoint | kOwn | kNotFixed, kEvery, 6, -3, 45}, {9, kOwn | kPoint | kNotFixed, kEvery, 6, -3, 45}},
         false},
    };
    // A point of the frame's plane on the preview, -1 .. 1 across (y grows downwards).
    const auto shownAt = [](const Platform::Math::Vector4& clip, double x, double y) {
        // Half the frame's width corresponds to 1: X 5 gives 10 / 32 = 0.3125. The vertical sign
        // is turned because the clip space grows upwards, so Y -3 gives 0.25.
        EXPECT_NEAR(clip.x / clip.w, 2.0 * x / kFrameWidth, 1e-5);
        EXPECT_NEAR(clip.y / clip.w, -2.0 * y / kFrameHeight, 1e-5);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.choose(*effect);
        effect->x.fromString(row.x);
        effect->y.fromString("-3");
        effect->angle.fromString(row.angle);
        auto object = std::make_shared<Edit::Object>(0, 0, 90);
        // With the object's start and its end at 90 this makes four points, which matches the four
        // values of the moving rows.
        object->frame.sectionOffsets = {30, 60};
        object->effects.list = {effect};
        scene.view.focusObject = row.focused ? object : nullptr;
        Anchor::AnchorList anchors;
        Render::RenderVideoTargetObject context = contextFor(object);
        context.anchors = &anchors;
        context.frame = 45;
        context.time = 45.0;
        // The context was made for frame 5, so its section time has to be worked out again for
        // frame 45.
        context.updateSectionTime();
        effect->anchorPass(context, 0, 0);

        std::vector<const Anchor::AnchorItem*> handles;
        std::size_t lines = 0;
        for (const Anchor::AnchorItem& item : anchors.getItems()) {
            // Items of kind 12 are counted apart from the handles, since one is expected only for
            // a moving mask with the focus. Kind 13 is passed over.
            if (item.kind == 12) {
                ++lines;
            } else if (item.kind != 13) {
                handles.push_back(&item);
            }
        }
        EXPECT_EQ(lines, row.path ? 1u : 0u);
        // Has to stop the row on a mismatch, because the loop reads the expected entries by the
        // same index.
        ASSERT_EQ(handles.size(), row.expected.size());
        for (std::size_t i = 0; i < handles.size(); ++i) {
            const Anchor::AnchorItem& got = *handles[i];
            const Handle& want = row.expected[i];
            SCOPED_TRACE(testing::Message() << "handle " << i);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.flags, want.flags);
            EXPECT_EQ(got.point, want.index);
            // Both drag the centre: it shows where the handle's matrix puts it.
            EXPECT_FLOAT_EQ(got.start.x, float(want.x));
            EXPECT_FLOAT_EQ(got.start.y, float(want.y));
            shownAt(Platform::Math::transform(got.start, got.matrix), want.x, want.y);
            // This kind has no outline; its screen position is checked instead.
            if (want.kind == 9) {
                shownAt(got.screen, want.x, want.y);
                continue;
            }
            // The 100 × 200 rectangle from its top left corner round, turned about the centre.
            ASSERT_EQ(got.line.size(), 4u);
            const double t = want.degrees * kMaskPi / 180.0;
            // Measured from the centre, so half of 100 across and half of 200 down.
            const double corners[4][2] = {{-50, 100}, {-50, -100}, {50, -100}, {50, 100}};
            for (std::size_t k = 0; k < 4; ++k) {
                const double cx = corners[k][0];
                const double cy = corners[k][1];
                // At 90 degrees the corner (-50, 100) becomes (-100, -50), which is then moved by
                // the mask's centre.
                shownAt(got.line[k], want.x + cx * std::cos(t) - cy * std::sin(t),
                        want.y + cx * std::sin(t) + cy * std::cos(t));
            }
        }
        // The pass leaves the context's time as it found it.
        EXPECT_EQ(context.frame, 45);
    }
    // The movement modes added at the top live in a shared lookup, which is cleared so that later
    // tests do not find them.
    Effect::MovementLookup::reset();
}

TEST_F(PartEffectDraw, OutputViewKeepsOnlyTheObjectsOwnPlacement)
{
    auto object = std::make_shared<Edit::Object>(0, 0, 99);
    effect = std::make_shared<Effect::PartEffect>();
    object->effects.list = {effect};
    Render::RenderVideoTargetObject context = contextFor(object);
    // Every value set here differs from its neutral one, so a field that is reset can be told from
    // one that is kept.
    context.view.position[0] = 7.0f;
    context.view.rotation[2] = 45.0f;
    context.view.scale[1] = 2.0f;
    context.view.alpha = 0.5f;
    context.view.blend = 3;
    const Render::RenderVideoTargetObjectView view = context.getOutputView();
    // Position, turn and scale go back to 0, 0 and 1, while alpha, blend mode and target pass
    // through unchanged.
    EXPECT_EQ(view.position[0], 0.0f);
    EXPECT_EQ(view.rotation[2], 0.0f);
    EXPECT_EQ(view.scale[1], 1.0f);
    EXPECT_EQ(view.alpha, 0.5f);
    EXPECT_EQ(view.blend, 3);
    EXPECT_EQ(view.target, frame.get());
}

}  // namespace
