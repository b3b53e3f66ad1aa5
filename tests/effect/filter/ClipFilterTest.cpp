/*
 * Drives the clip filter through its two jobs, cutting margins off an image and offering draggable
 * edge handles, and compares the results with hand-worked tables. The image tests upload a
 * picture, run filterVideo and read the pixels back; the render context carries the frame-buffer
 * flag in and the shifted view centre out. The handle tests share a fixture that places an object
 * with two inner section points, runs anchorPass at a chosen frame and inspects the anchor list.
 * Drag tests skip the list and hand anchorEvent a hand-built record, which the filter also
 * updates.
 */
#include "effect/filter/ClipFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../AnchorFrame.h"
#include "../MovementModes.h"
#include "effect/AnchorEffectBase.h"
#include "effect/movement/MovementLookup.h"
#include "render/AnchorItemParam.h"
#include "tests/media/ShaderTestSupport.h"

namespace clip_filter_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

// Used both as an expected handle point and as a drag record's index: one handle that stands for
// the margin's single value instead of one section point.
constexpr std::int32_t kEvery = Effect::AnchorEffectBase::everyPoint;

// The order matters for the braced rows below: {0, 0, 10, 0} is left 10, not bottom 10.
struct Margins {
    double top, bottom, left, right;
};

// Writes all four margins, zeros included, so a clip reused for several sets keeps nothing from
// the set before.
void setMargins(Effect::ClipFilter& clip, const Margins& m)
{
    clip.top.setValueAt(m.top, 0);
    clip.bottom.setValueAt(m.bottom, 0);
    clip.left.setValueAt(m.left, 0);
    clip.right.setValueAt(m.right, 0);
}

// Off the frame buffer the filter returns a smaller image. Unless moveCenter is set, it also
// shifts the view centre so the remaining pixels stay where they were on screen.
TEST(ClipFilter, CutsTheMarginsAndKeepsTheKeptPixelsInPlace)
{
    struct Case {
        const char* name;
        Margins margins;
        bool moveCenter;
        int width, height;
        // Expected view centre, (right - left) / 2 and (bottom - top) / 2 after rounding. For "all
        // four" that is (4 - 3) / 2 = 0.5 and (2 - 1) / 2 = 0.5; for "halves" the left margin 2.5
        // counts as 3, giving -1.5.
        float cx, cy;
    };
    // 16 x 12 picture; margins read rounded, halves away from zero.
    const Case cases[] = {
        {"left 10", {0, 0, 10, 0}, false, 6, 12, -5.0f, 0.0f},
        {"left 10, centre kept", {0, 0, 10, 0}, true, 6, 12, 0.0f, 0.0f},
        {"all four", {1, 2, 3, 4}, false, 9, 9, 0.5f, 0.5f},
        {"halves", {0.5, 1.4, 2.5, 0}, false, 13, 10, -1.5f, 0.0f},
        {"one column left", {0, 0, 8, 7}, false, 1, 12, -0.5f, 0.0f},
    };
    const Image picture = ShaderTest::fixture(3, 16, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect::ClipFilter clip;
        setMargins(clip, c.margins);
        clip.moveCenter.value = c.moveCenter;
        // A new context per case, because the filter writes the centre into it and a shift left by
        // one row would spoil the next comparison.
        Render::RenderVideoTargetObject context;
        ShaderTest::shared();
        auto out = clip.filterVideo(context, ShaderTest::upload(picture));
        // Asserts rather than expects, since a null result would be dereferenced on the next
        // lines.
        ASSERT_TRUE(out);
        ASSERT_EQ(out->width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(out->height, static_cast<std::uint32_t>(c.height));
        EXPECT_FLOAT_EQ(context.view.centre[0], c.cx);
        EXPECT_FLOAT_EQ(context.view.centre[1], c.cy);
        // The source offset needs the same rounding as the filter: in "halves", left 2.5 becomes 3
        // and top 0.5 becomes 1, so output pixel (0, 0) must equal picture pixel (3, 1).
        const int left = Effect::EffectItemNumber::roundToUnit(c.margins.left);
        const int top = Effect::EffectItemNumber::roundToUnit(c.margins.top);
        ShaderTest::expectNear(ShaderTest::readBack(*out),
                               ShaderTest::made(c.width, c.height,
                                                [&](int x, int y) { return picture.at(x + left, y + top); }),
                               "kept");
    }
}

// Covers the two ends of the range: zero margins hand back the very same buffer, and margins that
// use up a whole side return null.
TEST(ClipFilter, NoMarginsReturnTheBufferAndNothingLeftGivesNoImage)
{
    ShaderTest::shared();
    Effect::ClipFilter clip;
    Render::RenderVideoTargetObject context;
    auto image = ShaderTest::upload(ShaderTest::fixture(1, 8, 6));
    // The raw pointer is taken before the move, as the owning pointer can no longer be asked
    // afterwards.
    const Media::ResourceBuffer* given = image.get();
    auto same = clip.filterVideo(context, std::move(image));
    EXPECT_EQ(same.get(), given);
    // On an 8 x 6 picture the first two sets use up a side exactly (4 + 4 = 8, 3 + 3 = 6) and the
    // last two overshoot it (9 > 8, 7 > 6). Both count as nothing left.
    for (const Margins& m : {Margins{0, 0, 4, 4}, Margins{3, 3, 0, 0}, Margins{0, 0, 9, 0}, Margins{7, 0, 0, 0}}) {
        setMargins(clip, m);
        EXPECT_EQ(clip.filterVideo(context, ShaderTest::upload(ShaderTest::fixture(1, 8, 6))), nullptr);
        // The context is shared by these calls, so a centre shift made before giving up would show
        // here.
        EXPECT_FLOAT_EQ(context.view.centre[0], 0.0f);
    }
}

// The frame buffer must keep its size, so clipping there paints the margins with the scene
// background in the same buffer and leaves the centre alone.
TEST(ClipFilter, OnTheFrameBufferTheMarginsTurnToTheBackground)
{
    struct Case {
        const char* name;
        Margins margins;
    };
    const Case cases[] = {
        {"left and bottom", {0, 2, 3, 0}},
        {"every edge", {1, 1, 2, 2}},
        {"right only", {0, 0, 0, 5}},
        {"nothing left", {0, 0, 5, 5}},
        {"more than the height", {4, 9, 0, 0}},
    };
    const Image picture = ShaderTest::fixture(7, 10, 8);
    Edit::Scene scene{1, 1};
    scene.background = {0.2f, 0.4f, 0.6f, 0.5f};
    // The scene colour multiplied by its alpha of 0.5: 0.2, 0.4, 0.6 become 0.1, 0.2, 0.3, while
    // alpha stays 0.5.
    const Pixel background{0.1f, 0.2f, 0.3f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderTest::shared();
        Effect::ClipFilter clip;
        setMargins(clip, c.margins);
        Render::RenderVideoTargetObject context;
        context.scene = &scene;
        context.frameBuffer = true;
        auto image = ShaderTest::upload(picture);
        const Media::ResourceBuffer* given = image.get();
        auto out = clip.filterVideo(context, std::move(image));
        ASSERT_EQ(out.get(), given);
        EXPECT_FLOAT_EQ(context.view.centre[0], 0.0f);
        const auto& m = c.margins;
        // Equality counts as empty: left 5 and right 5 on a width of 10 leave 0 columns. The
        // margins in this table are whole numbers, so no rounding is needed.
        const bool empty = 10 - m.left - m.right <= 0 || 8 - m.top - m.bottom <= 0;
        ShaderTest::expectNear(ShaderTest::readBack(*out), ShaderTest::made(10, 8, [&](int x, int y) {
                                   // For "left and bottom" the band is x < 3 or y >= 8 - 2 = 6;
                                   // pixels outside it must be untouched.
                                   const bool band = x < m.left || y < m.top || x >= 10 - m.right || y >= 8 - m.bottom;
                                   return empty || band ? background : picture.at(x, y);
                               }),
                               "frame");
    }
}

// Maps the current point and the number of stored values to the point a handle edits. A value per
// point means inner points + 2 values, here 4, covering the start, the two inner points and the
// end. Between points, only a single value or a fixed movement can be edited.
TEST(ClipFilter, ANumberItemHandleShowsWhereTheItemMayBeEditedAtTheTime)
{
    using Effect::AnchorEffectBase;
    // Expected where no handle may appear, because it would be unclear which stored value a drag
    // should change.
    constexpr std::int32_t kHidden = AnchorEffectBase::invalidIndex;
    struct Case {
        const char* name;
        bool fixed;
        std::int32_t point;  // currentPointIndex
        std::size_t values;
        std::int32_t section;
    };
    // Two section points (inner 2): points 0 .. 3.
    const Case cases[] = {
        {"fixed movement between points", true, kEvery, 4, kEvery},
        {"fixed movement on a point", true, 1, 3, kEvery},
        {"between points, one value", false, kEvery, 1, kEvery},
        {"between points, a value per point", false, kEvery, 4, kHidden},
        {"start, any count", false, 0, 3, 0},
        {"last frame, any count", false, 3, 5, 3},
        {"beyond the points", false, 4, 2, 4},
        {"inner point, one value", false, 1, 1, 1},
        {"inner point, a value per point", false, 2, 4, 2},
        {"inner point, other counts", false, 1, 2, kHidden},
        {"inner point, too many", false, 2, 5, kHidden},
        {"no section", false, -1, 1, kEvery},
        {"no section, two values", false, -1, 2, kHidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnchorEffectBase::numberItemSection(c.fixed, c.point, c.values, 2), c.section);
    }
}

// Offsets 30 and 60 split the object into three sections with points 0 to 3, so frame 45 lies
// between points and frame 30 on point 1. The movement modes are registered before each test and
// reset after it, since the lookup is shared beyond the fixture.
class ClipFilterAnchorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::addMovementModes();
        frame.object->frame.sectionOffsets = {30, 60};
        frame.context.view.position[0] = 100.0f;
        frame.context.view.position[1] = 50.0f;
    }
    void TearDown() override { Effect::MovementLookup::reset(); }

    // Frame and time must be set before updateSectionTime, and that must run before anchorPass, so
    // the handles are judged at the new time. Clearing the list first keeps handles of an earlier
    // pass out of the counts.
    void pass(std::int32_t at, std::int32_t width = 40, std::int32_t height = 30)
    {
        frame.anchors.clear();
        frame.context.frame = at;
        frame.context.time = at;
        frame.context.updateSectionTime();
        clip->anchorPass(frame.context, width, height);
    }

    // Must stay declared above frame: members are initialised in declaration order, and frame's
    // initialiser puts this pointer into the effect list.
    std::shared_ptr<Effect::ClipFilter> clip = std::make_shared<Effect::ClipFilter>();
    TestSupport::AnchorFrame frame{{std::make_shared<TestSupport::PlainEffect>(Effect::EffectKind::Input),
                                    std::make_shared<TestSupport::PlainEffect>(Effect::EffectKind::Output), clip}};
};

// Without the frame buffer the incoming image is already cut, so the handles sit on its own edges,
// -20 to 20 and -15 to 15, whatever the margins. On the frame buffer the size is uncut and the
// handles move inward by the margins: left 5 - 20 = -15, bottom 15 - 4 = 11.
TEST_F(ClipFilterAnchorTest, TheFocusedObjectGetsFourEdgeHandles)
{
    setMargins(*clip, {3, 4, 5, 6});
    struct Case {
        const char* name;
        bool frameBuffer;
        float left, top, right, bottom;
    };
    // Local pixels about the image centre of a 40 x 30 image, placed at (100, 50).
    const Case cases[] = {
        {"clipped image", false, -20.0f, -15.0f, 20.0f, 15.0f},
        {"frame buffer", true, 5.0f - 20.0f, 3.0f - 15.0f, 20.0f - 6.0f, 15.0f - 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.context.frameBuffer = c.frameBuffer;
        pass(45);
        const auto& items = frame.anchors.getItems();
        ASSERT_EQ(items.size(), 4u);
        // The handle order is left, top, right, bottom; each flag tells anchorEvent which margin a
        // drag changes.
        const std::uint32_t flags[4] = {0x20, 0x80, 0x40, 0x100};
        const float xs[4] = {c.left, 0.0f, c.right, 0.0f};
        const float ys[4] = {0.0f, c.top, 0.0f, c.bottom};
        const Platform::Math::Matrix matrix =
            Effect::AnchorEffectBase::worldView(frame.context, frame.context.getOutputView());
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const Anchor::AnchorItem& item = items[i];
            EXPECT_EQ(item.kind, 8);
            EXPECT_EQ(item.flags, flags[i]);
            EXPECT_EQ(item.point, kEvery);
            EXPECT_EQ(item.effect.lock(), clip);
            EXPECT_EQ(item.object.lock(), frame.object);
            EXPECT_FLOAT_EQ(item.start.x, xs[i]);
            EXPECT_FLOAT_EQ(item.start.y, ys[i]);
            EXPECT_FLOAT_EQ(item.start.z, 0.0f);
            EXPECT_FLOAT_EQ(item.start.w, 1.0f);
            EXPECT_FLOAT_EQ(item.current.x, xs[i]);
            // The screen position must be the local start point taken through the item's own
            // matrix.
            const Platform::Math::Vector4 screen = Platform::Math::transform(item.start, matrix);
            EXPECT_FLOAT_EQ(item.screen.x, screen.x);
            EXPECT_FLOAT_EQ(item.screen.y, screen.y);
            for (int r = 0; r < 4; ++r) {
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(item.matrix.m[r][k], matrix.m[r][k]);
                }
            }
        }
    }
}

TEST_F(ClipFilterAnchorTest, NoHandlesOffTheFocusedUnlockedObject)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The lambdas capture this, not the objects, so when called later they act on the clip and
    // frame contents put in place by the loop.
    const Case cases[] = {
        {"not focused", [this] { frame.scene.view.focusObject = nullptr; }},
        {"locked effect", [this] { clip->lock = true; }},
        {"locked layer", [this] { frame.scene.layers.ensureLayer(0).layer->lock = true; }},
        {"not in the object's list", [this] { frame.object->effects.list.pop_back(); }},
        {"no anchor list", [this] { frame.context.anchors = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clip drops the lock set by the "locked effect" row. The object, focus and anchor
        // pointer are set again below, and only then is the row's change applied, or it would be
        // overwritten.
        clip = std::make_shared<Effect::ClipFilter>();
        TestSupport::AnchorFrame fresh{{std::make_shared<TestSupport::PlainEffect>(Effect::EffectKind::Input),
                                        std::make_shared<TestSupport::PlainEffect>(Effect::EffectKind::Output), clip}};
        frame.object = fresh.object;
        frame.scene.view.focusObject = fresh.object;
        frame.context.object = fresh.object;
        frame.context.anchors = &frame.anchors;
        c.change();
        pass(45);
        EXPECT_TRUE(frame.anchors.getItems().empty());
    }
}

// Left holds four values, one per point, and the other margins one each. Between points at frame
// 45 left has no single value to edit, so 3 handles remain; on a point left returns as the first
// item, carrying that point's number.
TEST_F(ClipFilterAnchorTest, MovingMarginsGetHandlesOnlyOnTheirPoints)
{
    // "左" moves over the three sections; the others stay.
    clip->left.fromString("0,4,8,12,直線移動,0");
    const struct {
        std::int32_t frame;
        std::size_t handles;
        std::int32_t leftSection;
    } cases[] = {{45, 3, -1}, {30, 4, 1}, {0, 4, 0}, {90, 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        pass(c.frame);
        const auto& items = frame.anchors.getItems();
        ASSERT_EQ(items.size(), c.handles);
        if (c.leftSection >= 0) {
            EXPECT_EQ(items[0].flags, 0x20u);
            EXPECT_EQ(items[0].point, c.leftSection);
        } else {
            EXPECT_NE(items[0].flags, 0x20u);
        }
    }
}

// A drag inward enlarges the margin: moving right for left, left for right, down for top, up for
// bottom. A margin does not go below 0, so pulling the right edge outward by 12 leaves it at 0.
TEST_F(ClipFilterAnchorTest, ADragMovesTheMarginOfItsHandleAtItsSection)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::int32_t mouseX, mouseY;
        double left, right, top, bottom;
    };
    // 100 %: a preview pixel is a local pixel.
    const Case cases[] = {
        {"左 12 right", 0x20, 12, 0, 12, 0, 0, 0},
        {"右 12 right", 0x40, 12, 0, 0, 0, 0, 0},
        {"右 7 left", 0x40, -7, 0, 0, 7, 0, 0},
        {"上 9 down", 0x80, 3, 9, 0, 0, 9, 0},
        {"下 6 up", 0x100, 0, -6, 0, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clip = std::make_shared<Effect::ClipFilter>();
        Anchor::AnchorItemParam record;
        record.event = 1;
        record.object = frame.object;
        record.index = kEvery;
        record.flags = c.flags;
        // The point is where the drag began and the position is where it was last applied, so both
        // start equal.
        record.point = {-20.0f, 0.0f, 0.0f, 1.0f};
        record.position = record.point;
        record.mouseX = c.mouseX;
        record.mouseY = c.mouseY;
        EXPECT_TRUE(clip->anchorEvent(record, 0));
        EXPECT_DOUBLE_EQ(clip->left.getPointValueDouble(0), c.left);
        EXPECT_DOUBLE_EQ(clip->right.getPointValueDouble(0), c.right);
        EXPECT_DOUBLE_EQ(clip->top.getPointValueDouble(0), c.top);
        EXPECT_DOUBLE_EQ(clip->bottom.getPointValueDouble(0), c.bottom);
        // False only for the outward pull of the right edge, where the value stayed at 0 and so
        // the position must not advance. The top row shows that the position follows both axes: x
        // becomes -20 + 3 = -17 although only the y step of 9 changes the margin.
        const bool changed = c.left + c.right + c.top + c.bottom > 0;
        // A changed value stores the new position; the next event of the drag applies only its own step.
        EXPECT_FLOAT_EQ(record.position.x, changed ? -20.0f + static_cast<float>(c.mouseX) : -20.0f);
        EXPECT_FLOAT_EQ(record.position.y, changed ? static_cast<float>(c.mouseY) : 0.0f);
        // Sending the same mouse offset again must add nothing to left: 12 stays 12 rather than
        // becoming 24, since the offset counts from the start of the drag.
        EXPECT_TRUE(clip->anchorEvent(record, 0));
        EXPECT_DOUBLE_EQ(clip->left.getPointValueDouble(0), c.left);
    }
    // At a section: only that point's value moves.
    clip->left.fromString("0,4,8,12,直線移動,0");
    Anchor::AnchorItemParam record;
    record.event = 1;
    record.object = frame.object;
    // Index 2 selects the third stored value, so 8 + 12 = 20 while its neighbours 4 and 12 stay.
    record.index = 2;
    record.flags = 0x20;
    record.mouseX = 12;
    EXPECT_TRUE(clip->anchorEvent(record, 0));
    EXPECT_DOUBLE_EQ(clip->left.getPointValueDouble(1), 4.0);
    EXPECT_DOUBLE_EQ(clip->left.getPointValueDouble(2), 20.0);
    EXPECT_DOUBLE_EQ(clip->left.getPointValueDouble(3), 12.0);
    // Other events are not the filter's.
    for (std::int32_t event : {2, 3, 5}) {
        record.event = event;
        EXPECT_FALSE(clip->anchorEvent(record, 0));
    }
    EXPECT_DOUBLE_EQ(clip->left.getPointValueDouble(2), 20.0);
}

}  // namespace

}  // namespace clip_filter_test
