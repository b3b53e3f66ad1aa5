/*
 * Builds a scene whose four objects sit on layers 0, 2 and 3, copies it into a second scene with
 * copyFrom and compares the two. The checks separate what carries over (size, cursor, zoom, layer
 * settings, object and effect values) from what stays the target's own (name, id, display order)
 * and what starts afresh (frame selection, object serials, effect instances, groups). The source
 * groups are checked last, since copying must leave them as they were.
 */
#include "project/Scene.h"

#include <gtest/gtest.h>

#include <set>

#include "CatalogFixture.h"
#include "project/Group.h"
#include "project/Object.h"

namespace {

using Edit::Object;
using Edit::Scene;

// addObject gives a position within the layer's object list, so the object is fetched straight
// away, while that position is current.
std::shared_ptr<Object> place(Scene& scene, std::int32_t layer, std::int32_t start, std::int32_t end)
{
    const std::size_t position = scene.layers.addObject(layer, start, end);
    return scene.layers.entries[std::size_t(layer)]->objects[position];
}

TEST(SceneCopy, CopiesObjectsIntoNewGroupsAndLayerSettings)
{
    Fixture::Catalog catalog;
    Scene source(1, 1);
    source.width = 640;
    source.view.cursorFrame = 33;
    source.view.zoom.setValue(3000);
    source.view.selectedFrameStart = 4;
    auto a = place(source, 0, 0, 9);
    auto b = place(source, 2, 0, 9);
    auto c = place(source, 2, 20, 29);
    auto d = place(source, 3, 0, 9);
    a->addEffect(L"文字入力");
    Fixture::asTest(*a->effects.list[0]).x->setValueAt(3.5, 0);
    a->effects.list[0]->disable = true;
    a->name = L"a";
    a->camera = false;
    b->frame.sectionOffsets = {4};
    auto first = std::make_shared<Edit::Group>();
    auto second = std::make_shared<Edit::Group>();
    // Both groups span layers (a and b on 0 and 2, c and d on 2 and 3), and layer 2 holds members
    // of each, so group mapping cannot be done one layer at a time.
    a->setGroup(first);
    b->setGroup(first);
    c->setGroup(second);
    d->setGroup(second);
    source.layers.entries[2]->layer->name = L"two";
    source.layers.entries[2]->layer->lock = true;
    source.layers.entries[2]->layer->volume = 50.0f;
    source.layers.updateLayerObjectList();

    Scene copy(2, 2);
    copy.copyFrom(source);
    EXPECT_EQ(copy.name, L"Scene2");
    EXPECT_EQ(copy.id, 2);
    EXPECT_EQ(copy.displayOrder, 2);
    EXPECT_EQ(copy.width, 640);
    EXPECT_EQ(copy.view.cursorFrame, 33);
    EXPECT_EQ(copy.view.zoom.getValue(), 3000);
    EXPECT_EQ(copy.view.selectedFrameStart, -1);
    copy.view.zoom.setValue(1);
    EXPECT_EQ(copy.view.zoom.getValue(), 20) << "the normaliser is copied with the value";

    ASSERT_EQ(copy.layers.lastLayer, 3);
    const auto& layerTwo = *copy.layers.entries[2];
    ASSERT_EQ(layerTwo.objects.size(), 2u);
    EXPECT_EQ(layerTwo.layer->name, L"two");
    EXPECT_TRUE(layerTwo.layer->lock);
    EXPECT_EQ(layerTwo.layer->volume, 50.0f);
    EXPECT_EQ(layerTwo.layer->index, 2);

    const auto a2 = copy.layers.entries[0]->objects.at(0);
    const auto b2 = layerTwo.objects[0];
    const auto c2 = layerTwo.objects[1];
    const auto d2 = copy.layers.entries[3]->objects.at(0);
    EXPECT_EQ(a2->name, L"a");
    EXPECT_FALSE(a2->camera);
    // d was placed last in the source, so a higher serial shows that the copy drew a number of its
    // own.
    EXPECT_GT(a2->serial, d->serial);
    EXPECT_EQ(b2->frame.sectionOffsets, (std::vector<std::int32_t>{4}));
    ASSERT_EQ(a2->effects.list.size(), 2u);
    EXPECT_NE(a2->effects.list[0], a->effects.list[0]);
    EXPECT_TRUE(a2->effects.list[0]->disable);
    EXPECT_DOUBLE_EQ(Fixture::asTest(*a2->effects.list[0]).x->getPointValue(0), 3.5);

    ASSERT_NE(a2->group, nullptr);
    EXPECT_EQ(a2->group, b2->group);
    EXPECT_EQ(c2->group, d2->group);
    EXPECT_NE(a2->group, c2->group);
    const std::set<Edit::Group*> old = {first.get(), second.get()};
    EXPECT_EQ(old.count(a2->group.get()) + old.count(c2->group.get()), 0u) << "copies sit in new groups";
    EXPECT_EQ(first->members, (std::unordered_set<Object*>{a.get(), b.get()}));
    EXPECT_EQ(a2->group->members, (std::unordered_set<Object*>{a2.get(), b2.get()}));
}

}  // namespace
