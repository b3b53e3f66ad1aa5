/*
 * Checks how section points of an object are placed, removed, cut and joined, and that track
 * values survive those edits. A point is stored as an offset from the object's start frame, and a
 * track holds two more points than there are offsets, for the start and the end. Tests place an
 * object, give it a linear track through withTrack, edit it and read back offsets, point counts or
 * values. Where offsets are passed to place, the track is attached afterwards so that its points
 * match them.
 */
#include "project/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "CatalogFixture.h"
#include "effect/movement/LinearMove.h"
#include "project/LayerObjectManager.h"

namespace {

using Edit::LayerObjectManager;
using Edit::Object;

class ObjectSectionTest : public testing::Test {
protected:
    // The offsets go straight into the frame without addSection, so callers pass them sorted and
    // strictly between 0 and end - start.
    std::shared_ptr<Object> place(std::int32_t start, std::int32_t end, std::vector<std::int32_t> offsets = {},
                                  std::int32_t layer = 0)
    {
        const std::size_t position = layers.addObject(layer, start, end);
        auto object = layers.entries[std::size_t(layer)]->objects[position];
        object->frame.sectionOffsets = std::move(offsets);
        return object;
    }

    // Gives the object "テスト座標" with X moving linearly through the given values.
    Fixture::TestEffect& withTrack(Object& object, const std::vector<double>& values)
    {
        object.addEffect(L"テスト座標");
        auto& effect = Fixture::asTest(*object.effects.list.front());
        effect.x->setMovement(&linear, object);
        // Values go in by point index, the start first and the end last, so an object with n
        // offsets takes n + 2 values.
        for (std::size_t i = 0; i < values.size(); ++i) {
            effect.x->setValueAt(values[i], std::int32_t(i));
        }
        return effect;
    }

    static Fixture::TestEffect& first(const Object& object)
    {
        return Fixture::asTest(*object.effects.list.front());
    }

    // The frame is a scene frame, not an offset, so a cut part and its original can be asked with
    // the same number. Results are keyed by item pointer, hence the lookup through the object's
    // own x.
    double valueAt(const std::shared_ptr<Object>& object, std::int32_t frame)
    {
        const auto values = object->effects.getItemValuesAtFrame(layers, object, frame, true);
        return values.at(first(*object).x.get()).value;
    }

    Fixture::Catalog catalog;
    // Declared before layers because members are destroyed in reverse order: the manager goes
    // before the movement whose address its objects were given.
    Effect::LinearMove linear;
    LayerObjectManager layers;
};

TEST_F(ObjectSectionTest, WherePointsMayGo)
{
    // Two frames have no offset strictly between 0 and 1, so there is no room for a point.
    auto two = place(0, 1);
    EXPECT_FALSE(two->canAddSection(0));
    two->addSection(0, {});
    EXPECT_TRUE(two->frame.sectionOffsets.empty());

    auto three = place(10, 12);
    EXPECT_TRUE(three->canAddSection(10));
    three->addSection(10, {});
    EXPECT_EQ(three->frame.sectionOffsets, (std::vector<std::int32_t>{1}));
    EXPECT_FALSE(three->canAddSection(10)) << "both sections are one frame long now";

    // Frame 70 is offset 50, which is taken, so the new point lands on 51. Frame 119 is offset 99,
    // the end itself, so that point moves back to 98.
    auto object = place(20, 119, {50});
    object->addSection(70, {});
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{50, 51})) << "a point on a point moves one later";
    object->addSection(119, {});
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{50, 51, 98})) << "never on the end";

    auto inside = place(200, 299, {50});
    struct Case {
        std::int32_t frame;
        bool inside;
    };
    // The points stand at 200, 250 and 299. A frame on a point, start and end included, is not
    // inside a section.
    for (const Case& item : std::vector<Case>{{200, false}, {225, true}, {250, false}, {251, true}, {298, true}, {299, false}}) {
        SCOPED_TRACE(item.frame);
        EXPECT_EQ(inside->isInsideSection(item.frame), item.inside);
    }

    // A point that would go into a one-frame section goes into a later one.
    auto crowded = place(400, 410, {1, 2});
    // Sections 400-401 and 401-402 have a span of one frame and cannot be divided. The next one
    // runs from 402 to 410 and takes the point at 403, offset 3.
    EXPECT_TRUE(crowded->canAddSection(400));
    crowded->addSection(400, {});
    EXPECT_EQ(crowded->frame.sectionOffsets, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(ObjectSectionTest, RemoveSectionJoinsNeighbours)
{
    auto object = place(0, 99);
    auto& effect = withTrack(*object, {0, 100});
    object->addSection(50, {});
    ASSERT_EQ(effect.x->points.size(), 3u);
    // Indices 0 and 2 are the object's start and end, which cannot be removed, so both calls
    // change nothing. Index 1 is the point at offset 50.
    object->removeSection(0);
    object->removeSection(2);
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{50}));
    EXPECT_EQ(effect.x->points.size(), 3u);
    object->removeSection(1);
    EXPECT_TRUE(object->frame.sectionOffsets.empty());
    EXPECT_EQ(effect.x->points.size(), 2u);
}

TEST_F(ObjectSectionTest, SplitGeometry)
{
    auto object = place(0, 99, {50});
    object->name = L"clip";
    object->clipping = true;
    auto left = place(0, 0, {}, 1);
    auto right = place(0, 0, {}, 2);
    // A cut on the start frame would leave the left part empty, and frame 100 lies past the end at
    // 99.
    EXPECT_FALSE(object->splitAtFrame(0, left, right, layers));
    EXPECT_FALSE(object->splitAtFrame(100, left, right, layers));
    ASSERT_TRUE(object->splitAtFrame(30, left, right, layers));
    EXPECT_EQ(left->frame.start, 0);
    EXPECT_EQ(left->frame.end, 29);
    EXPECT_TRUE(left->frame.sectionOffsets.empty());
    EXPECT_EQ(right->frame.start, 30);
    EXPECT_EQ(right->frame.end, 99);
    // Offsets are counted from the new start: the point at frame 50 becomes 50 - 30 = 20 in the
    // right part.
    EXPECT_EQ(right->frame.sectionOffsets, (std::vector<std::int32_t>{20}));
    EXPECT_EQ(left->name, L"clip");
    EXPECT_TRUE(right->clipping);
    EXPECT_EQ(object->frame.end, 99) << "the cut object itself stays as it is";

    ASSERT_TRUE(object->splitAtFrame(99, left, right, layers));
    EXPECT_EQ(left->frame.end, 98);
    EXPECT_EQ(left->frame.sectionOffsets, (std::vector<std::int32_t>{50}));
    EXPECT_EQ(right->frame.start, 99);
    EXPECT_EQ(right->frame.end, 99);
    EXPECT_TRUE(right->frame.sectionOffsets.empty());

    // A point on the cut frame or just before it belongs to neither part.
    for (std::int32_t cut : {50, 51}) {
        // A cut at 50 makes the point the right part's start frame; a cut at 51 makes it the left
        // part's last frame. Either way it is already an end of that part.
        ASSERT_TRUE(object->splitAtFrame(cut, left, right, layers));
        EXPECT_TRUE(left->frame.sectionOffsets.empty()) << cut;
        EXPECT_TRUE(right->frame.sectionOffsets.empty()) << cut;
    }
}

TEST_F(ObjectSectionTest, CutPartsKeepThePicture)
{
    auto original = place(0, 99, {25, 60});
    withTrack(*original, {0, 100, -50, 30.5});
    const double step = 1.0 / first(*original).x->scale;
    // The cuts sit on and beside the points at 25 and 60 and at both ends of the object, where
    // section boundaries shift by one frame.
    for (std::int32_t cut : {1, 2, 10, 24, 25, 26, 59, 60, 61, 98, 99}) {
        SCOPED_TRACE(cut);
        auto left = place(0, 0, {}, 1);
        auto right = place(0, 0, {}, 2);
        ASSERT_TRUE(original->splitAtFrame(cut, left, right, layers));
        ASSERT_EQ(left->frame.end, cut - 1);
        ASSERT_EQ(first(*left).x->points.size(), left->frame.sectionOffsets.size() + 2);
        ASSERT_EQ(first(*right).x->points.size(), right->frame.sectionOffsets.size() + 2);
        for (std::int32_t frame = 0; frame <= 99; ++frame) {
            const auto& part = frame < cut ? left : right;
            EXPECT_NEAR(valueAt(part, frame), valueAt(original, frame), step) << "frame " << frame;
        }
    }
}

TEST_F(ObjectSectionTest, RandomCutsKeepThePicture)
{
    std::mt19937 random(2026);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::int32_t start = std::int32_t(random() % 50);
        const std::int32_t length = 2 + std::int32_t(random() % 60);
        std::vector<std::int32_t> offsets;
        // Offsets stay below length - 1, the offset of the end frame. With a length of 10 they run
        // from 1 to 8 at most.
        for (std::int32_t offset = 1 + std::int32_t(random() % 5); offset < length - 1;
             offset += 1 + std::int32_t(random() % 9)) {
            offsets.push_back(offset);
        }
        auto original = place(start, start + length - 1, offsets, 5);
        std::vector<double> values;
        for (std::size_t i = 0; i < offsets.size() + 2; ++i) {
            values.push_back(double(std::int32_t(random() % 2001) - 1000) / 10.0);
        }
        withTrack(*original, values);
        // The cut lies between start + 1 and start + length - 1, so both parts keep at least one
        // frame.
        const std::int32_t cut = start + 1 + std::int32_t(random() % std::uint32_t(length - 1));
        auto left = place(0, 0, {}, 6);
        auto right = place(0, 0, {}, 7);
        ASSERT_TRUE(original->splitAtFrame(cut, left, right, layers));
        for (std::int32_t frame = start; frame < start + length; ++frame) {
            const auto& part = frame < cut ? left : right;
            EXPECT_NEAR(valueAt(part, frame), valueAt(original, frame), 0.1) << "frame " << frame << " cut " << cut;
        }
    }
}

TEST_F(ObjectSectionTest, JoinAddsThePointAtTheJoint)
{
    auto a = place(0, 9);
    withTrack(*a, {0, 10});
    auto b = place(10, 19);
    withTrack(*b, {20, 40});
    auto elsewhere = place(10, 19, {}, 3);
    // mergeNext is called on the later object and extends the earlier one, passed as the argument.
    // It refuses unless both share a layer and the later one starts right after the other's end.
    EXPECT_FALSE(elsewhere->mergeNext(*a)) << "another layer";
    auto gap = place(11, 19, {}, 0);
    EXPECT_FALSE(gap->mergeNext(*a)) << "not adjacent";

    ASSERT_TRUE(b->mergeNext(*a));
    EXPECT_EQ(a->frame.start, 0);
    EXPECT_EQ(a->frame.end, 19);
    EXPECT_EQ(a->frame.sectionOffsets, (std::vector<std::int32_t>{10}));
    // The joint keeps A's end value and the end takes B's.
    const auto& points = first(*a).x->points;
    // B's start value of 20 is gone: one point at the joint replaces A's end and B's start.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(first(*a).x->getPointValue(0), 0.0);
    EXPECT_DOUBLE_EQ(first(*a).x->getPointValue(1), 10.0);
    EXPECT_DOUBLE_EQ(first(*a).x->getPointValue(2), 40.0);
}

TEST_F(ObjectSectionTest, PointValuesOfAnotherObject)
{
    auto a = place(0, 9, {5});
    withTrack(*a, {1, 2, 3});
    auto b = place(10, 19);
    withTrack(*b, {7, 8});
    const auto& ax = first(*a).x;
    const auto& bx = first(*b).x;
    EXPECT_DOUBLE_EQ(a->effects.getItemPointValues(*a, 0).at(ax.get()).value, 1.0);
    EXPECT_DOUBLE_EQ(a->effects.getItemPointValues(*a, 1).at(ax.get()).value, 2.0);
    EXPECT_DOUBLE_EQ(a->effects.getItemPointValues(*a, 2).at(ax.get()).value, 3.0);
    // An index past the last point reads the last point.
    EXPECT_DOUBLE_EQ(a->effects.getItemPointValues(*a, 7).at(ax.get()).value, 3.0);
    // With a third argument the values come from b but are keyed by the items of a, so b's own
    // item is not found in the map.
    const auto keyed = b->effects.getItemPointValues(*b, 1, a.get());
    EXPECT_EQ(keyed.count(bx.get()), 0u);
    EXPECT_DOUBLE_EQ(keyed.at(ax.get()).value, 8.0);
}

}  // namespace
