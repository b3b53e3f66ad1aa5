/*
 * Checks which objects a selection holds and what it remembers after they leave, along with group
 * membership and the range covering several objects. Adding an object with its group brings in
 * members on other layers but passes over locked layers. While nothing is selected, anyOf asks the
 * pending object instead, which is held weakly. The group and range tests pin down ownership and
 * which results carry over from one call to the next.
 */
#include "project/ObjectSelection.h"

#include <gtest/gtest.h>

#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/SelectionRange.h"

namespace object_selection_test {

namespace {

using Edit::LayerObjectManager;
using Edit::Object;
using Edit::ObjectSelection;

// addObject answers the object's position within its layer, so the object is fetched right away,
// before another insertion can shift positions.
std::shared_ptr<Object> place(LayerObjectManager& layers, std::int32_t layer, std::int32_t start, std::int32_t end)
{
    const std::size_t position = layers.addObject(layer, start, end);
    return layers.entries[std::size_t(layer)]->objects[position];
}

TEST(ObjectSelection, GroupsAndLockedLayers)
{
    LayerObjectManager layers;
    auto a = place(layers, 0, 0, 9);
    auto b = place(layers, 1, 0, 9);
    auto c = place(layers, 2, 5, 9);
    auto group = std::make_shared<Edit::Group>();
    for (const auto& object : {a, b, c}) {
        object->setGroup(group);
    }
    layers.updateLayerObjectList();

    ObjectSelection all;
    // Adding b brings in a and c through the group; c on layer 2 sets maxLayer.
    EXPECT_TRUE(all.addObjectWithGroup(b, layers));
    EXPECT_EQ(all.objects.size(), 3u);
    EXPECT_EQ(all.maxLayer, 2);
    EXPECT_TRUE(a->selected && b->selected && c->selected);
    // The group is already selected, so the second call answers false and adds no duplicates.
    EXPECT_FALSE(all.addObjectWithGroup(a, layers));
    EXPECT_EQ(all.objects.size(), 3u);
    for (const auto& object : {a, b, c}) {
        all.removeObject(*object);
    }
    EXPECT_TRUE(all.objects.empty());
    EXPECT_FALSE(a->selected);

    // b shares the group but stands on the locked layer 1, so adding a selects just a and c.
    layers.entries[1]->layer->lock = true;
    ObjectSelection unlocked;
    EXPECT_TRUE(unlocked.addObjectWithGroup(a, layers));
    EXPECT_EQ(unlocked.objects.size(), 2u);
    EXPECT_FALSE(b->selected);

    // Without a group, a locked layer selects nothing.
    auto alone = place(layers, 1, 20, 30);
    layers.updateLayerObjectList();
    ObjectSelection none;
    // The answer is true although nothing was selected, so it cannot be used as a sign that the
    // selection grew.
    EXPECT_TRUE(none.addObjectWithGroup(alone, layers));
    EXPECT_TRUE(none.objects.empty());
}

TEST(ObjectSelection, ControlFlagStaysUntilCleared)
{
    LayerObjectManager layers;
    auto control = place(layers, 3, 0, 9);
    control->effects.controlObject = true;
    auto plain = place(layers, 0, 0, 9);
    layers.entries[3]->controlRanges.clear();
    ObjectSelection selection;
    selection.addObject(control, layers);
    selection.addObject(plain, layers);
    EXPECT_TRUE(selection.hasControlObject);
    // removeObject recomputes neither the control flag nor maxLayer: the control object on layer 3
    // is gone, yet both still reflect it.
    selection.removeObject(*control);
    EXPECT_TRUE(selection.hasControlObject);
    EXPECT_EQ(selection.maxLayer, 3);
}

TEST(ObjectSelection, PendingObjectLifetime)
{
    LayerObjectManager layers;
    ObjectSelection selection;
    auto always = [](const Object&) { return true; };
    EXPECT_FALSE(selection.anyOf(always));

    auto pending = std::make_shared<Object>(0, 0, 5);
    selection.pendingObject = pending;
    EXPECT_TRUE(selection.anyOf(always));
    EXPECT_FALSE(selection.anyOf([](const Object& object) { return object.frame.start == 1; }));

    // Layer -1 marks an object outside the scene. The pointer is still alive here, so the layer
    // alone decides the answer.
    pending->layer = -1;
    EXPECT_FALSE(selection.anyOf(always)) << "an object taken out of the scene does not count";

    // The layer is made valid again so that the expired pointer is the one reason left for the
    // answer false.
    pending->layer = 0;
    pending.reset();
    EXPECT_TRUE(selection.pendingObject.expired());
    EXPECT_FALSE(selection.anyOf(always)) << "a released object counts as none";

    // Selecting clears the pending object; the selection answers instead.
    auto clicked = std::make_shared<Object>(0, 0, 5);
    selection.pendingObject = clicked;
    auto chosen = place(layers, 0, 10, 12);
    // clicked is still alive at this point, so the expired pointer shows that addObject reset it
    // rather than that the object died.
    selection.addObject(chosen, layers);
    EXPECT_TRUE(selection.pendingObject.expired());
    EXPECT_TRUE(selection.anyOf([](const Object& object) { return object.frame.start == 10; }));
}

TEST(Group, DestroyedObjectLeavesTheMemberSet)
{
    auto group = std::make_shared<Edit::Group>();
    auto first = std::make_shared<Object>(0, 0, 5);
    first->setGroup(group);
    {
        auto second = std::make_shared<Object>(0, 10, 15);
        second->setGroup(group);
        EXPECT_EQ(group->members.size(), 2u);
    }
    // The member set does not keep objects alive: second was destroyed at the end of its scope and
    // took its own entry out.
    EXPECT_EQ(group->members.size(), 1u);
    EXPECT_TRUE(group->hasMember(*first));
    first->removeGroup();
    EXPECT_TRUE(group->members.empty());
    EXPECT_EQ(first->group, nullptr);

    // The group lives as long as a member refers to it.
    std::weak_ptr<Edit::Group> watched = group;
    auto member = std::make_shared<Object>(0, 0, 1);
    member->setGroup(group);
    // After this, the member's reference is the last one holding the group.
    group.reset();
    EXPECT_FALSE(watched.expired());
    member.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(SelectionRange, CalculateWidensLayerRanges)
{
    LayerObjectManager layers;
    auto a = place(layers, 2, 10, 20);
    auto b = place(layers, 5, 0, 8);
    Edit::SelectionRange range;
    range.calculate({a, b});
    EXPECT_EQ(range.minLayer, 2);
    EXPECT_EQ(range.maxLayer, 5);
    EXPECT_EQ(range.startFrame, 0);
    EXPECT_EQ(range.endFrame, 20);
    ASSERT_EQ(range.layerRanges.size(), 2u);
    EXPECT_EQ(range.layerRanges[2], std::make_pair(10, 20));
    EXPECT_EQ(range.layerRanges[5], std::make_pair(0, 8));

    // Kept entries are widened, not replaced.
    auto c = place(layers, 2, 30, 40);
    // The overall frames are worked out afresh from the argument while layerRanges carries over:
    // layer 2 grows from 10-20 to 10-40, but startFrame is 30. A caller wanting clean layer ranges
    // needs a new SelectionRange.
    range.calculate({c});
    EXPECT_EQ(range.layerRanges[2], std::make_pair(10, 40));
    EXPECT_EQ(range.startFrame, 30);

    // An empty list resets the overall range to zero.
    range.calculate({});
    EXPECT_EQ(range.minLayer, 0);
    EXPECT_EQ(range.endFrame, 0);
}

}  // namespace

}  // namespace object_selection_test
