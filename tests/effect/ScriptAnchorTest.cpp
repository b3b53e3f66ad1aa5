/*
 * Checks both directions between a script's items and its anchor points. getTrackPointValues and
 * getGroupPointValues turn number items into one flat list of coordinates, and anchorEvent writes
 * a mouse drag back into those items or into the text of a value item. script() builds an effect
 * from header text, moving() gives an item its values and drag() makes the record for an event.
 * The fixture registers the movement modes before any test body runs, because moving() looks one
 * up, and the destructor resets the lookup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MovementModes.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemString.h"
#include "effect/movement/MovementLookup.h"
#include "effect/script/ScriptFilter.h"
#include "project/Object.h"
#include "render/AnchorItemParam.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using Anchor::AnchorItemParam;
using Effect::EffectItem;
using Effect::EffectItemNumber;

// An object from frame 0 to 90 with middle section points at 30 and 60.
class ScriptAnchorTest : public testing::Test {
protected:
    ScriptAnchorTest()
    {
        TestSupport::addMovementModes();
        // Two middle points plus start and end make section points 0 to 3, hence the four values
        // per item in the tests.
        object->frame.sectionOffsets = {30, 60};
        context.object = object;
    }
    ~ScriptAnchorTest() override { Effect::MovementLookup::reset(); }

    std::shared_ptr<Effect::ScriptFilter> script(const std::string& header)
    {
        auto effect = std::make_shared<Effect::ScriptFilter>(L"Points");
        effect->loadScript({L"Points", header}, L"", nullptr, nullptr);
        return effect;
    }

    // Four point values, one per section point, moving linearly.
    static EffectItemNumber& moving(Effect::ScriptEffect& effect, const std::string& key,
                                    std::vector<std::int32_t> points)
    {
        // The key depends on the header: "--track0" is stored as "track0" and "--track@a" as
        // "@local a". An unknown key throws.
        auto& item = EffectItem::to<EffectItemNumber>(*effect.scriptItems.at(key));
        item.movement = Effect::MovementLookup::find(L"直線移動");
        item.points = std::move(points);
        return item;
    }

    static std::string listText(const Effect::ScriptEffect& effect)
    {
        return System::wideToUtf8(EffectItem::to<Effect::EffectItemString>(*effect.scriptItems.at("@local list")).value);
    }

    AnchorItemParam drag(std::int32_t index, std::uint32_t flags, const std::string& name,
                         std::vector<float> values, std::int32_t dx, std::int32_t dy)
    {
        AnchorItemParam record;
        // Event 1 is the one anchorEvent applies; the last test sends 2 and is refused.
        record.event = 1;
        record.index = index;
        record.flags = flags;
        record.shared = std::make_shared<Anchor::SharedAnchor>(Anchor::SharedAnchor{std::move(values), name});
        record.object = object;
        // The mouse values are the distance from the start of the drag, not from the previous
        // step.
        record.mouseX = dx;
        record.mouseY = dy;
        return record;
    }

    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 90);
    Render::RenderVideoTargetObject context;
};

TEST_F(ScriptAnchorTest, PointValuesFollowTheSectionPoints)
{
    auto effect = script("--track0:X,-1000,1000,0,1\n--track1:Y,-1000,1000,0,1\n--track@a:A,-1000,1000,0,1\n"
                         "--track@b:B,-1000,1000,0,1\n");
    moving(*effect, "track0", {10, 20, 30, 40});
    // Two values moving over the whole object: the value at the frame of a middle point.
    moving(*effect, "track1", {0, 90}).moveFlags = EffectItemNumber::ignoreMiddlePoints;
    moving(*effect, "@local a", {1, 2, 3, 4});
    moving(*effect, "@local b", {5});

    // Coordinates are interleaved by point: (10, 0), (20, 30), (30, 60), (40, 90). The second of
    // each pair is 0 to 90 over 90 frames, read at frames 0, 30, 60 and 90. Six points were asked
    // for, so the last pair is repeated twice.
    EXPECT_EQ(effect->getTrackPointValues(context, 2, 6),
              (std::vector<float>{10, 0, 20, 30, 30, 60, 40, 90, 40, 90, 40, 90}));
    // An item with a single value, as b, gives it for each point. The number of names must equal
    // the number of axes and each name must exist; otherwise the whole result is empty.
    EXPECT_EQ(effect->getGroupPointValues(context, "a,b", 2, 3), (std::vector<float>{1, 5, 2, 5, 3, 5}));
    EXPECT_TRUE(effect->getGroupPointValues(context, "a,b", 3, 3).empty());
    EXPECT_TRUE(effect->getGroupPointValues(context, "a,missing", 2, 3).empty());
    // No third track: zeros, no failure.
    EXPECT_EQ(effect->getTrackPointValues(context, 3, 1), (std::vector<float>{10, 0, 0}));
}

TEST_F(ScriptAnchorTest, DragsWriteThePointsBack)
{
    struct Case {
        const char* what;
        std::int32_t index;
        std::uint32_t flags;
        const char* name;
        std::vector<float> values;
        // track0, track1, @local a, @local b at section point 2, then the value item's text.
        std::vector<double> tracks;
        const char* text;
    };
    const std::uint32_t two = AnchorItemParam::twoAxis;
    const std::uint32_t three = AnchorItemParam::threeAxis;
    // The drag is (5, 9). On tracks it lands on the section point of the handle: 30 + 5 = 35 and 0
    // + 9 = 9. In a value list the handle's numbers start at index * axes: handle 3 with two axes
    // changes elements 6 and 7 to 11 and 16, handle 1 with three axes changes elements 3 and 4 and
    // leaves the third axis. Six values are too few for handle 3, so the text stays.
    const Case cases[] = {
        {"track, two axes", 2, two, "track", {}, {35, 9, 3, 7}, "0,0"},
        // No track2: nothing moves.
        {"track, three axes", 2, three, "track", {}, {30, 0, 3, 7}, "0,0"},
        {"comma list", 2, two, "a,b", {}, {30, 0, 8, 16}, "0,0"},
        {"comma list, three axes of two", 2, three, "a,b", {}, {30, 0, 3, 7}, "0,0"},
        {"value list, handle 3", 3, two, "list", {0, 1, 2, 3, 4, 5, 6, 7}, {30, 0, 3, 7},
         "0.00,1.00,2.00,3.00,4.00,5.00,11.00,16.00"},
        {"value list too short", 3, two, "list", {0, 1, 2, 3, 4, 5}, {30, 0, 3, 7}, "0,0"},
        {"value list, three axes", 1, three, "list", {0, 1, 2, 3, 4, 5}, {30, 0, 3, 7},
         "0.00,1.00,2.00,8.00,13.00,5.00"},
    };
    for (const Case& c : cases) {
        auto effect = script("--track0:X,-1000,1000,0,1\n--track1:Y,-1000,1000,0,1\n--track@a:A,-1000,1000,0,1\n"
                             "--track@b:B,-1000,1000,0,1\n--value@list:L,{0,0}\n");
        auto& x = moving(*effect, "track0", {10, 20, 30, 40});
        auto& y = moving(*effect, "track1", {0, 0, 0, 0});
        auto& a = moving(*effect, "@local a", {1, 2, 3, 4});
        auto& b = moving(*effect, "@local b", {5, 6, 7, 8});
        AnchorItemParam record = drag(c.index, c.flags, c.name, c.values, 5, 9);
        // The event counts as taken even in the cases where nothing changes.
        EXPECT_TRUE(effect->anchorEvent(record, 0)) << c.what;
        const std::vector<double> got = {x.getPointValueDouble(2), y.getPointValueDouble(2), a.getPointValueDouble(2),
                                         b.getPointValueDouble(2)};
        EXPECT_EQ(got, c.tracks) << c.what;
        EXPECT_EQ(listText(*effect), c.text) << c.what;
        // Only the dragged point moved.
        EXPECT_EQ(x.getPointValueDouble(1), 20.0) << c.what;
    }
}

TEST_F(ScriptAnchorTest, AStepOfADragAppliesOnlyItsOwnMovement)
{
    auto effect = script("--value@list:L,{0,0}\n");
    AnchorItemParam record = drag(0, AnchorItemParam::twoAxis, "list", {0, 0}, 4, 2);
    EXPECT_TRUE(effect->anchorEvent(record, 0));
    // The second step brings the total to (10, 2) after (4, 2), so (6, 0) is added. Adding the
    // total again would give (14, 4).
    record.mouseX = 10;
    record.mouseY = 2;
    EXPECT_TRUE(effect->anchorEvent(record, 0));
    EXPECT_EQ(record.shared->values, (std::vector<float>{10, 2}));

    // A scaled view: 2 pixels per world unit.
    record = drag(0, AnchorItemParam::twoAxis, "list", {0, 0}, 4, -6);
    // The movement is divided by the scale of the view: 4 / 2 = 2 and -6 / 2 = -3. The record was
    // made anew, so no earlier mouse position is subtracted.
    record.view = Platform::Math::scaling(2.0f, 2.0f, 1.0f);
    EXPECT_TRUE(effect->anchorEvent(record, 0));
    EXPECT_EQ(record.shared->values, (std::vector<float>{2, -3}));

    // Other events change nothing; a handle without a shared record is taken and ignored.
    record.event = 2;
    EXPECT_FALSE(effect->anchorEvent(record, 0));
    record.event = 1;
    record.shared.reset();
    EXPECT_TRUE(effect->anchorEvent(record, 0));
    // Still the text of the scaled drag, which shows that the two events after it wrote nothing.
    EXPECT_EQ(listText(*effect), "2.00,-3.00");
}

}  // namespace
