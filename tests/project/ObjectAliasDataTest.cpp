/*
 * Tests a buffer of copied objects: how it fills, how it searches for a free place and how it
 * pastes. The plain tests build a layer model by hand and run the searches on it, checking them
 * against worked offsets and a brute-force scan. The fixture tests paste into a live scene and
 * look at groups, focus, undo and rejected offsets. Objects are pushed first, then the range is
 * calculated, because the searches work on the per-layer spans; a paste empties those spans, so
 * another search needs a new calculation.
 */
#include "project/ObjectAliasData.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CatalogFixture.h"
#include "EditFixture.h"
#include "project/Group.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"

namespace object_alias_data_test {

namespace {

using Edit::LayerObjectManager;
using Edit::Object;
using Edit::ObjectAliasData;
using Edit::SelectionRange;

// addObject gives back the object's position within its layer, which is used at once to fetch the
// shared pointer from that layer's entry.
std::shared_ptr<Object> place(LayerObjectManager& layers, std::int32_t layer, std::int32_t start, std::int32_t end)
{
    const std::size_t position = layers.addObject(layer, start, end);
    return layers.entries[std::size_t(layer)]->objects[position];
}

// A buffer of plain objects (no effects) with its range calculated.
ObjectAliasData bufferOf(const std::vector<std::array<std::int32_t, 3>>& objects)
{
    ObjectAliasData buffer;
    for (const auto& [layer, start, end] : objects) {
        const Object object(layer, start, end);
        buffer.pushObject(object);
    }
    // Pushing alone is not relied on to update the range, so it is calculated once after the last
    // object.
    buffer.range.calculate(buffer.objects);
    return buffer;
}

// Free: no object of a target layer meets the span of the buffer's objects of that layer.
bool isFree(const LayerObjectManager& layers, const ObjectAliasData& buffer, std::int64_t layerOffset,
            std::int64_t frameOffset)
{
    // Each source layer has one span from its first start to its last end, so gaps between its
    // objects count as taken: 10-19 and 30-39 give 10-39.
    for (const auto& [layer, span] : buffer.range.layerRanges) {
        // The sum is done in 64 bits, so a negative or large offset cannot wrap before the bounds
        // test.
        const std::int64_t target = layer + layerOffset;
        // A target outside the existing layers holds no objects and so blocks nothing; whether a
        // paste may go there is a separate matter, left to paste.
        if (target < 0 || target >= layers.getLayerCount()) {
            continue;
        }
        for (const auto& object : layers.getEntry(std::int32_t(target)).objects) {
            // Both ends are inclusive. An object at 0-49 blocks a span starting at 49 but not one
            // starting at 50.
            if (object->frame.start <= span.second + frameOffset && object->frame.end >= span.first + frameOffset) {
                return false;
            }
        }
    }
    return true;
}

TEST(SelectionRange, OfOneObject)
{
    const auto buffer = bufferOf({{4, 12, 30}});
    const auto& range = buffer.range;
    EXPECT_EQ(range.minLayer, 4);
    EXPECT_EQ(range.maxLayer, 4);
    EXPECT_EQ(range.startFrame, 12);
    EXPECT_EQ(range.endFrame, 30);
    ASSERT_EQ(range.layerRanges.size(), 1u);
    EXPECT_EQ(range.layerRanges.at(4), std::make_pair(12, 30));
}

TEST(ObjectAliasData, PlaceSearchMovesPastTheBlockingObject)
{
    LayerObjectManager layers;
    place(layers, 0, 0, 49);
    place(layers, 1, 0, 12);
    place(layers, 2, 60, 79);
    place(layers, 2, 85, 120);
    layers.updateLayerObjectList();
    // Layer 1 holds 10-19 and 30-39, layer 3 holds 15-24.
    const auto buffer = bufferOf({{1, 10, 19}, {1, 30, 39}, {3, 15, 24}});

    std::int32_t frameOffset = -10;
    std::vector<std::int32_t> offsets;
    // A false result has already moved frameOffset to the next candidate, so the loop records the
    // value after each move and the start value -10 never appears in the list.
    while (!buffer.canPasteAt(layers, -1, frameOffset)) {
        offsets.push_back(frameOffset);
    }
    // Layer 0's 0-49 moves the span of layer 1 to start at 50. Layer 2 then
    // meets 60-79 with 55-64, so that span starts at 80, which 85-120 meets: 121.
    // Whichever layer is visited first, the offsets are the same.
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{40, 65, 106}));
    EXPECT_EQ(frameOffset, 106);

    std::int32_t layerOffset = -1;
    std::int32_t steps = 0;
    // This search moves layerOffset by reference in the same way. Offset -1 puts 10-39 on layer 0
    // against 0-49, offset 0 puts it on layer 1 against 0-12, and offset 1 fits.
    while (!buffer.findFreeLayerOffset(layers, layerOffset)) {
        ++steps;
    }
    EXPECT_EQ(layerOffset, 1) << "layer 1 is taken at 10-39, layers 2 and 4 are free there";
    EXPECT_EQ(steps, 2);
}

// Compares both searches with a scan that tries every offset in turn from the same start, so a
// search that jumps too far fails as surely as one that stops on a taken place.
TEST(ObjectAliasData, RandomScenesStopAtTheSmallestFreeOffset)
{
    // The fixed seed and the plain remainder give the same scenes on every run and platform; the
    // standard distributions may differ between libraries.
    std::mt19937 random(4242);
    auto below = [&random](std::int32_t n) { return std::int32_t(random() % std::uint32_t(n)); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        LayerObjectManager layers;
        for (std::int32_t layer = 0; layer < 5; ++layer) {
            for (std::int32_t frame = below(30); frame < 200; frame += 2 + below(40)) {
                const std::int32_t end = frame + below(25);
                place(layers, layer, frame, end);
                // Continuing from the end, with a step of at least 2, keeps objects on a layer
                // apart with at least one free frame between them.
                frame = end;
            }
        }
        layers.updateLayerObjectList();
        std::vector<std::array<std::int32_t, 3>> objects;
        for (std::int32_t n = 1 + below(4); n > 0; --n) {
            const std::int32_t start = below(60);
            objects.push_back({below(6), start, start + below(30)});
        }
        auto buffer = bufferOf(objects);

        // Offsets run from -2 to 3 and buffer layers from 0 to 5, so targets from -2 to 8 occur,
        // including some beyond the five filled layers.
        const std::int32_t layerOffset = below(6) - 2;
        const std::int32_t startOffset = below(200) - 50;
        std::int32_t frameOffset = startOffset;
        for (int calls = 0; !buffer.canPasteAt(layers, layerOffset, frameOffset); ++calls) {
            // Bounds the loop, so a search that returns false without advancing fails the test
            // instead of hanging it.
            ASSERT_LT(calls, 100);
        }
        std::int32_t expected = startOffset;
        while (!isFree(layers, buffer, layerOffset, expected)) {
            ++expected;
        }
        EXPECT_EQ(frameOffset, expected);

        const std::int32_t startLayer = below(6) - 2;
        std::int32_t freeLayer = startLayer;
        for (int calls = 0; !buffer.findFreeLayerOffset(layers, freeLayer); ++calls) {
            ASSERT_LT(calls, 100);
        }
        std::int32_t expectedLayer = startLayer;
        // The layer search takes no frame offset, so the scan keeps the buffer's own frames by
        // passing 0.
        while (!isFree(layers, buffer, expectedLayer, 0)) {
            ++expectedLayer;
        }
        EXPECT_EQ(freeLayer, expectedLayer);
    }
}

// Pastes into the edit service's current scene, with registered effects.
class PasteTest : public Fixture::EditTest {
protected:
    std::shared_ptr<Object> create(std::int32_t layer, std::int32_t start, std::int32_t end)
    {
        return createObject(L"テスト座標", layer, start, end);
    }

    Fixture::Catalog catalog;
};

TEST_F(PasteTest, PushObjectMakesADetachedDeepCopy)
{
    auto source = create(3, 10, 99);
    source->frame.sectionOffsets = {40};
    source->name = L"元";
    source->clipping = true;
    source->camera = false;
    auto& x = *Fixture::asTest(*source->effects.list[0]).x;
    x.setValueAt(7.5, 0);
    const auto group = std::make_shared<Edit::Group>();
    source->setGroup(group);

    ObjectAliasData buffer;
    buffer.pushObject(*source);
    ASSERT_EQ(buffer.objects.size(), 1u);
    const auto& copy = buffer.objects[0];
    EXPECT_GT(copy->serial, source->serial);
    EXPECT_EQ(copy->layer, 3);
    EXPECT_EQ(copy->frame.start, 10);
    EXPECT_EQ(copy->frame.end, 99);
    EXPECT_EQ(copy->frame.sectionOffsets, std::vector<std::int32_t>{40});
    EXPECT_EQ(copy->name, L"元");
    EXPECT_TRUE(copy->clipping);
    EXPECT_FALSE(copy->camera);
    // The copy keeps the group pointer without being counted as a member. Copies from one group
    // thus still share a pointer, while the source group stays unchanged.
    EXPECT_EQ(copy->group, group);
    EXPECT_EQ(group->members.size(), 1u) << "the copy does not join the group";
    ASSERT_EQ(copy->effects.list.size(), 1u);
    EXPECT_NE(copy->effects.list[0], source->effects.list[0]);
    auto& copyX = *Fixture::asTest(*copy->effects.list[0]).x;
    EXPECT_DOUBLE_EQ(copyX.getPointValue(0), 7.5);
    // Changing the source after the push shows that the copy owns its track values; equal values
    // alone would also pass if both shared one effect.
    x.setValueAt(1.0, 0);
    EXPECT_DOUBLE_EQ(copyX.getPointValue(0), 7.5) << "later edits of the source do not reach the copy";
    EXPECT_EQ(objectsOf(3).size(), 1u) << "the copy is in no scene";
}

TEST_F(PasteTest, GroupsFocusAndOneUndoStep)
{
    auto a = create(2, 0, 9);
    auto b = create(4, 5, 14);
    auto loose = create(5, 0, 9);
    const auto group = std::make_shared<Edit::Group>();
    a->setGroup(group);
    b->setGroup(group);
    ObjectAliasData buffer;
    for (const auto& object : {a, b, loose}) {
        buffer.pushObject(*object);
    }
    const std::string before = describe();

    buffer.range.calculate(buffer.objects);
    buffer.paste(-2, 100);
    EXPECT_TRUE(buffer.range.layerRanges.empty()) << "the paste clears the per-layer spans";
    ASSERT_EQ(objectsOf(0).size(), 1u);
    // Layer 2 now holds a at 0-9 and the pasted copy of b at 105-114, which is why index 1 below
    // is the copy.
    ASSERT_EQ(objectsOf(2).size(), 2u);
    ASSERT_EQ(objectsOf(3).size(), 1u);
    const auto first = objectsOf(0)[0];
    const auto second = objectsOf(2)[1];
    EXPECT_EQ(first->frame.start, 100);
    EXPECT_EQ(second->frame.end, 114);
    EXPECT_NE(first->group, group);
    ASSERT_TRUE(first->group);
    EXPECT_EQ(first->group, second->group);
    EXPECT_EQ(first->group->members.size(), 2u);
    EXPECT_FALSE(objectsOf(3)[0]->group);
    EXPECT_EQ(group->members.size(), 2u) << "the copied objects' group is not touched";
    EXPECT_EQ(scene().view.focusObject, first);
    // One step covers all three pasted objects together with their new group.
    EXPECT_EQ(history().steps.size(), 1u);

    // The first paste emptied the spans, so they are rebuilt before the search.
    buffer.range.calculate(buffer.objects);
    std::int32_t frameOffset = 100;
    while (!buffer.canPasteAt(-2, frameOffset)) {
    }
    // Every target layer gives the same answer: 100-109 on layers 0 and 3 moves to start at 110,
    // and 105-114 on layer 2 moves to start at 115, each an offset of 110.
    EXPECT_EQ(frameOffset, 110);
    buffer.paste(-2, frameOffset);
    const auto again = objectsOf(0)[1];
    EXPECT_GT(again->serial, second->serial);
    ASSERT_TRUE(again->group);
    EXPECT_NE(again->group, first->group) << "every paste makes new groups";
    EXPECT_EQ(objectsOf(2)[2]->group, again->group);
    EXPECT_EQ(scene().view.focusObject, again);
    EXPECT_EQ(buffer.objects.size(), 3u);
    EXPECT_EQ(buffer.objects[0]->frame.start, 0) << "pasting leaves the buffer as it was";

    // Two pastes need two undos to return to the state described before them.
    undo.undo();
    undo.undo();
    EXPECT_EQ(describe(), before);
    EXPECT_FALSE(scene().view.focusObject) << "the focus left with the pasted object";
    undo.redo();
    EXPECT_EQ(objectsOf(0).size(), 1u);
    // Redo brings back the same object instance, not a new copy, and its group has both members
    // again.
    EXPECT_EQ(objectsOf(0)[0], first);
    EXPECT_EQ(first->group->members.size(), 2u);
}

TEST_F(PasteTest, OutsideTheModelNothingIsPasted)
{
    create(0, 0, 9);
    ObjectAliasData buffer;
    for (auto [layer, start, end] : {std::array{0, 0, 9}, std::array{3, 20, 40}}) {
        // The buffer spans layers 0 and 3 and frames 1000 to 1040; the bounds below are worked
        // from these. No range is calculated here, as paste is called without a search.
        buffer.pushObject(*create(layer, start + 1000, end + 1000));
    }
    const std::string before = describe();
    const std::size_t steps = history().steps.size();
    struct Case {
        std::int32_t layerOffset;
        std::int32_t frameOffset;
        const char* message;
    };
    // Each case misses a bound by one: layer 0 goes to -1, layer 3 to one past the maximum, frame
    // 1000 to -1, and frame 1040 to one past the last. The frame cases use layer offset 10, which
    // is valid, so only the frame can be at fault.
    const Case cases[] = {
        {-1, 0, "invalid layer index."},
        {LayerObjectManager::MaxLayerIndex - 3 + 1, 0, "invalid layer index."},
        {10, -1001, "invalid frame number list."},
        {10, LayerObjectManager::MaxFrame - 1040 + 1, "invalid frame number list."},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.message);
        try {
            buffer.paste(item.layerOffset, item.frameOffset);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            const std::string text = e.what();
            // Only the first line of the error text is compared; without a line break, find
            // returns npos and the whole text is used.
            EXPECT_EQ(text.substr(0, text.find('\n')), item.message);
        }
        // In the layer cases one of the two objects would still fit, so an unchanged scene and
        // history show that a paste is all or nothing.
        EXPECT_EQ(describe(), before);
        EXPECT_EQ(history().steps.size(), steps);
    }
    // Just inside the bounds it pastes.
    buffer.paste(LayerObjectManager::MaxLayerIndex - 3, LayerObjectManager::MaxFrame - 1040);
    EXPECT_EQ(objectsOf(LayerObjectManager::MaxLayerIndex)[0]->frame.end, LayerObjectManager::MaxFrame);
}

}  // namespace

}  // namespace object_alias_data_test
