/*
 * Exercises the list of layers and the objects filed on them. Changes come in two stages: calls
 * such as addObject and setObjectLayer alter an object's layer at once, while
 * updateLayerObjectList later sorts the lists, drops objects that left and refreshes lastLayer and
 * lastFrame. Most tests therefore place objects, file them, act, and file again before looking at
 * the lists. The tests cover ordering, lookups, layer moves, bounds and resizing, and a random run
 * checks the same invariants after each step.
 */
#include "project/LayerObjectManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "project/Object.h"

namespace {

using Edit::LayerObjectManager;
using Edit::Object;

// Adds an object and returns it. The position from addObject is used straight away, because a
// later filing may reorder the list. Section offsets are written directly into the frame, so a
// test can start from points that no resize produced.
std::shared_ptr<Object> place(LayerObjectManager& layers, std::int32_t layer, std::int32_t start, std::int32_t end,
                              std::vector<std::int32_t> offsets = {})
{
    const std::size_t position = layers.addObject(layer, start, end);
    auto object = layers.entries[std::size_t(layer)]->objects[position];
    object->frame.sectionOffsets = std::move(offsets);
    return object;
}

std::vector<std::int32_t> starts(const LayerObjectManager::LayerEntry& entry)
{
    std::vector<std::int32_t> result;
    for (const auto& object : entry.objects) {
        result.push_back(object->frame.start);
    }
    return result;
}

// Passes when the call throws a runtime_error whose text begins with the message; rfind with
// position 0 can match only at the start, so extra detail after it is accepted. Another exception
// type is not caught here and fails the test.
void expectThrowsMessage(const std::function<void()>& call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "expected: " << message;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
    }
}

TEST(LayerObjectManager, FilingSortsAndFollowsLastLayerAndFrame)
{
    LayerObjectManager layers;
    EXPECT_EQ(layers.lastLayer, 0);
    EXPECT_EQ(layers.lastFrame, 0);
    place(layers, 3, 30, 39);
    place(layers, 3, 0, 5);
    place(layers, 3, 10, 20);
    place(layers, 1, 50, 70);
    layers.updateLayerObjectList();
    EXPECT_EQ(starts(*layers.entries[3]), (std::vector<std::int32_t>{0, 10, 30}));
    EXPECT_EQ(layers.lastLayer, 3);
    EXPECT_EQ(layers.lastFrame, 70);

    // Moving the last object away lowers both once filed again.
    auto last = layers.entries[3]->objects.back();
    // Both objects are picked by list position before any filing, so front and back still refer to
    // the sorted lists checked above.
    layers.setObjectLayer(layers.entries[1]->objects.front(), 0);
    layers.setObjectLayer(last, 0);
    layers.updateLayerObjectList();
    // Layer 3 still holds the objects starting at 0 and 10, so it remains the last layer. The
    // object ending at 70 only changed layer, so lastFrame stays too.
    EXPECT_EQ(layers.lastLayer, 3);
    EXPECT_EQ(starts(*layers.entries[0]), (std::vector<std::int32_t>{30, 50}));
    EXPECT_TRUE(layers.entries[1]->objects.empty());
    EXPECT_EQ(starts(*layers.entries[3]), (std::vector<std::int32_t>{0, 10}));
    EXPECT_EQ(layers.lastFrame, 70);
}

// Objects already on layer 0, then objects arriving from layer 1 in the given
// order; the names show where objects of equal start end up.
struct FilingCase {
    const char* name;
    // Name and start of each object; the objects are one frame long, so the start is also the end.
    std::vector<std::pair<std::wstring, std::int32_t>> kept;
    // The order here is the order of the setObjectLayer calls, which need not follow the starts.
    std::vector<std::pair<std::wstring, std::int32_t>> arriving;
    std::vector<std::wstring> expected;
};

TEST(LayerObjectManager, FilingPutsArrivingRunsInStartOrder)
{
    // Two rules decide ties: a kept object comes before an arriving one with the same start, and
    // arriving objects with equal starts keep their arrival order. In the mixed run, b5 and c5
    // both move ahead of a15, but b5 stays before c5.
    const std::vector<FilingCase> cases = {
        {"rising run after kept ones", {{L"k0", 0}, {L"k20", 20}}, {{L"a5", 5}, {L"a25", 25}},
         {L"k0", L"a5", L"k20", L"a25"}},
        {"falling run alone", {}, {{L"a30", 30}, {L"a20", 20}, {L"a10", 10}}, {L"a10", L"a20", L"a30"}},
        {"falling run between kept ones", {{L"k0", 0}, {L"k40", 40}}, {{L"a30", 30}, {L"a20", 20}, {L"a10", 10}},
         {L"k0", L"a10", L"a20", L"a30", L"k40"}},
        {"kept object first among equal starts", {{L"k10", 10}, {L"k20", 20}}, {{L"a20", 20}, {L"a10", 10}},
         {L"k10", L"a10", L"k20", L"a20"}},
        {"mixed run keeps arrival order of equal starts", {{L"k0", 0}},
         {{L"a15", 15}, {L"b5", 5}, {L"a25", 25}, {L"c5", 5}}, {L"k0", L"b5", L"c5", L"a15", L"a25"}},
        {"falling run with equal starts keeps arrival order", {},
         {{L"a30", 30}, {L"b20", 20}, {L"c20", 20}, {L"d10", 10}}, {L"d10", L"b20", L"c20", L"a30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerObjectManager layers;
        for (const auto& [name, start] : c.kept) {
            place(layers, 0, start, start)->name = name;
        }
        std::vector<std::shared_ptr<Object>> arriving;
        for (const auto& [name, start] : c.arriving) {
            arriving.push_back(place(layers, 1, start, start));
            arriving.back()->name = name;
        }
        // Files the arriving objects on layer 1 first, so that the moves below start from a
        // settled state and not from fresh additions.
        layers.updateLayerObjectList();
        // Walks the saved vector instead of layer 1's list, which is now sorted by start and would
        // lose the intended arrival order.
        for (const auto& object : arriving) {
            layers.setObjectLayer(object, 0);
        }
        layers.updateLayerObjectList();
        std::vector<std::wstring> names;
        for (const auto& object : layers.entries[0]->objects) {
            names.push_back(object->name);
        }
        EXPECT_EQ(names, c.expected);
        EXPECT_TRUE(layers.entries[1]->objects.empty());
    }
}

TEST(LayerObjectManager, LookupsOnAFiledLayer)
{
    LayerObjectManager layers;
    auto a = place(layers, 0, 0, 9);
    auto b = place(layers, 0, 20, 29);
    auto c = place(layers, 0, 30, 30);
    layers.updateLayerObjectList();
    const auto& entry = layers.getEntry(0);

    struct Case {
        std::int32_t frame;
        std::size_t lowerByEnd;
        std::size_t upperByStart;
        Object* at;
    };
    // lowerByEnd is the first index whose end is at or after the frame, upperByStart the first
    // whose start is after it. At frame 10 both are 1, since b ends at 29 and starts at 20, so the
    // frame is free. At frame 29 they are 1 and 2, so index 1 covers it. Ends are inclusive: a
    // still covers frame 9.
    const std::vector<Case> cases = {
        {-5, 0, 0, nullptr}, {0, 0, 1, a.get()},  {9, 0, 1, a.get()},  {10, 1, 1, nullptr}, {19, 1, 1, nullptr},
        {20, 1, 2, b.get()}, {29, 1, 2, b.get()}, {30, 2, 3, c.get()}, {31, 3, 3, nullptr},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.frame);
        EXPECT_EQ(entry.lowerBoundByEnd(item.frame), item.lowerByEnd);
        EXPECT_EQ(entry.upperBoundByStart(item.frame), item.upperByStart);
        EXPECT_EQ(entry.getObjectAt(item.frame).get(), item.at);
    }

    // Only objects from the first whose end reaches `from` are considered.
    EXPECT_EQ(entry.findNearestObject(10, 18).get(), nullptr);
    // The first object whose end reaches 10 is b, and its start 20 lies just within the limit;
    // with 18 as the limit it was out of reach.
    EXPECT_EQ(entry.findNearestObject(10, 20).get(), b.get());
    // From 9 on, a counts as well. The middle is 14, so a's end is 5 away and b's start 6, and a
    // wins.
    EXPECT_EQ(entry.findNearestObject(9, 20).get(), a.get());
    // Layer 7 does not exist, so the search runs on the empty entry and finds nothing.
    EXPECT_EQ(layers.getEntry(7).findNearestObject(0, 100), nullptr);
}

// Distance is measured from the middle of the range to the nearest edge of an object; when two are
// equally far, the one earlier in the list wins.
TEST(LayerObjectManager, FindNearestObjectTieKeepsEarlier)
{
    LayerObjectManager layers;
    auto a = place(layers, 0, 0, 9);
    auto b = place(layers, 0, 21, 29);
    layers.updateLayerObjectList();
    const auto& entry = layers.getEntry(0);
    // mid 15: a's end 6 away, b's start 6 away.
    EXPECT_EQ(entry.findNearestObject(5, 25).get(), a.get());
    // mid 16: b is nearer.
    EXPECT_EQ(entry.findNearestObject(6, 26).get(), b.get());
    // Only objects starting up to `to` are considered.
    EXPECT_EQ(entry.findNearestObject(12, 20).get(), nullptr);
}

TEST(LayerObjectManager, OutOfRangeLookupsSeeTheSharedEmptyEntry)
{
    LayerObjectManager layers;
    // A new manager has one layer, so 1 is the first index past the end. The lookups must not grow
    // the list: findEntry still returns null after getEntry was asked for the same index.
    for (std::int32_t index : {-1, 1, 5000, INT_MAX}) {
        const auto& entry = layers.getEntry(index);
        EXPECT_TRUE(entry.objects.empty());
        EXPECT_EQ(entry.layer->index, -1);
        EXPECT_FALSE(entry.layer->lock);
        EXPECT_EQ(layers.findEntry(index), nullptr);
    }
}

// Entry i's record has index i, every object in entry i has layer i, lists are
// sorted by start and no object sits in two entries.
void checkInvariants(const LayerObjectManager& layers, std::size_t expectedObjects)
{
    // Shared by the whole walk, so an object filed twice is found whether the copies sit in one
    // entry or in two.
    std::set<const Object*> seen;
    for (std::size_t i = 0; i < layers.entries.size(); ++i) {
        const auto& entry = *layers.entries[i];
        ASSERT_EQ(entry.layer->index, std::int32_t(i));
        for (std::size_t k = 0; k < entry.objects.size(); ++k) {
            // Holds only after a filing; between setObjectLayer and updateLayerObjectList an
            // object may still sit in the entry it is leaving.
            ASSERT_EQ(entry.objects[k]->layer, std::int32_t(i));
            ASSERT_TRUE(seen.insert(entry.objects[k].get()).second) << "object filed twice";
            if (k > 0) {
                ASSERT_LE(entry.objects[k - 1]->frame.start, entry.objects[k]->frame.start);
            }
        }
    }
    // The count catches objects that a filing lost, which the checks inside the loop cannot
    // notice.
    ASSERT_EQ(seen.size(), expectedObjects);
}

TEST(LayerObjectManager, RandomLayerOperationsKeepInvariants)
{
    // The fixed seed lets a failing step be repeated with the same build.
    std::mt19937 random(12345);
    LayerObjectManager layers;
    std::vector<std::shared_ptr<Object>> alive;
    for (std::int32_t i = 0; i < 40; ++i) {
        alive.push_back(place(layers, i % 6, i * 10, i * 10 + 5));
    }
    layers.updateLayerObjectList();
    // Gives a number from 0 to below - 1; below must be positive, because it is the divisor.
    auto pick = [&random](std::int32_t below) { return std::int32_t(random() % std::uint32_t(below)); };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const std::int32_t count = layers.getLayerCount();
        switch (pick(4)) {
        case 0:
            // Insertion stops once layer 12 is in use, which holds back the growth from this case.
            if (layers.lastLayer < 12) {
                layers.insertLayer(pick(count + 2));
            }
            break;
        case 1: {
            const std::int32_t index = pick(count);
            layers.removeLayer(index);
            // removeLayer marks the objects of the removed layer with -1. Dropping them here keeps
            // alive.size() equal to the number of objects that should be filed.
            std::erase_if(alive, [](const std::shared_ptr<Object>& object) { return object->layer == -1; });
            break;
        }
        case 2:
            // Either index may equal count, one past the end, so refused moves are mixed in with
            // real ones.
            layers.moveLayer(pick(count + 1), pick(count + 1));
            break;
        default:
            // Removals can empty the list, and pick(0) would divide by zero.
            if (!alive.empty()) {
                layers.setObjectLayer(alive[std::size_t(pick(std::int32_t(alive.size())))], pick(count + 3));
            }
            break;
        }
        layers.updateLayerObjectList();
        checkInvariants(layers, alive.size());
        // An ASSERT in checkInvariants leaves only that function, so the loop has to stop itself
        // at the first broken step.
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(LayerObjectManager, MoveInsertAndRemoveLayers)
{
    LayerObjectManager layers;
    auto a = place(layers, 0, 0, 1);
    auto b = place(layers, 1, 0, 1);
    auto c = place(layers, 2, 0, 1);
    layers.entries[0]->layer->name = L"A";
    layers.entries[1]->layer->name = L"B";
    layers.entries[2]->layer->name = L"C";
    layers.updateLayerObjectList();

    // The layer at 0 is taken out and put in at 2, so the two between shift down by one: A, B, C
    // becomes B, C, A.
    EXPECT_TRUE(layers.moveLayer(0, 2));
    EXPECT_EQ(layers.entries[0]->layer->name, L"B");
    EXPECT_EQ(layers.entries[1]->layer->name, L"C");
    EXPECT_EQ(layers.entries[2]->layer->name, L"A");
    // The objects carry their new layer numbers right after the move, without a filing.
    EXPECT_EQ((std::vector<std::int32_t>{a->layer, b->layer, c->layer}), (std::vector<std::int32_t>{2, 0, 1}));
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layers.entries[std::size_t(i)]->layer->index, i);
    }
    // False means nothing moved: the indices are equal, or one lies outside the three existing
    // layers.
    EXPECT_FALSE(layers.moveLayer(1, 1));
    EXPECT_FALSE(layers.moveLayer(0, 3));
    EXPECT_FALSE(layers.moveLayer(-1, 0));

    // Removing layer 1 with lastLayer 3: its emptied entry goes to 3, 2 and 3 become 1 and 2.
    LayerObjectManager four;
    std::vector<std::shared_ptr<Object>> objects;
    for (std::int32_t i = 0; i < 4; ++i) {
        objects.push_back(place(four, i, 0, 1));
        four.entries[std::size_t(i)]->layer->name = std::wstring(1, wchar_t(L'A' + i));
    }
    four.updateLayerObjectList();
    // The returned record is the one now in the emptied entry at the end. It has no name and
    // carries index 3, while the removed layer's object gets layer -1.
    auto fresh = four.removeLayer(1);
    four.updateLayerObjectList();
    EXPECT_EQ(objects[1]->layer, -1);
    EXPECT_EQ((std::vector<std::int32_t>{objects[0]->layer, objects[2]->layer, objects[3]->layer}),
              (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(four.entries[3]->layer, fresh);
    EXPECT_EQ(fresh->index, 3);
    EXPECT_TRUE(fresh->name.empty());
    EXPECT_EQ(four.entries[1]->layer->name, L"C");
    EXPECT_EQ(four.lastLayer, 2);

    // Removing an empty layer below the last used one moves nothing.
    four.entries[3]->layer->name = L"past the last";
    // Appended by hand, so the constructor argument must match the entry's position to keep the
    // index rule.
    four.entries.push_back(std::make_unique<LayerObjectManager::LayerEntry>(4));
    four.entries[4]->layer->name = L"E";
    // lastLayer is 2 here, so layer 4 lies beyond it. Its record is reset in place, and layer 3
    // keeps its name.
    four.removeLayer(4);
    four.updateLayerObjectList();
    EXPECT_EQ((std::vector<std::int32_t>{objects[0]->layer, objects[2]->layer, objects[3]->layer}),
              (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(four.entries[3]->layer->name, L"past the last");
    EXPECT_TRUE(four.entries[4]->layer->name.empty());
    EXPECT_EQ(four.entries[4]->layer->index, 4);

    // Inserting at 0 takes the entry after the last layer and shifts the others down.
    auto inserted = four.insertLayer(0);
    // With lastLayer at 2, entry 3 is the one that moves to the front, and the objects on 0, 1 and
    // 2 go to 1, 2 and 3.
    EXPECT_EQ(four.entries[0]->layer, inserted);
    EXPECT_EQ(inserted->index, 0);
    EXPECT_EQ((std::vector<std::int32_t>{objects[0]->layer, objects[2]->layer, objects[3]->layer}),
              (std::vector<std::int32_t>{1, 2, 3}));
    // A refused move inserts after the last layer.
    four.updateLayerObjectList();
    // The record arrives with index 77, which has to be overwritten with the position it really
    // gets. The filing above made lastLayer 3, so that position is 4.
    auto given = std::make_shared<Edit::Layer>(77);
    EXPECT_EQ(four.insertLayer(-3, given), given);
    EXPECT_EQ(given->index, 4);
    EXPECT_EQ(four.entries[4]->layer, given);
}

TEST(LayerObjectManager, LayerAndFrameBounds)
{
    LayerObjectManager layers;
    place(layers, 0, 0, 9);
    layers.updateLayerObjectList();
    auto object = layers.entries[0]->objects.front();

    // The highest valid index is 9999, so 10000 is the first one refused above the range.
    for (std::int32_t bad : {-1, 10000, INT_MAX}) {
        SCOPED_TRACE(bad);
        expectThrowsMessage([&] { layers.ensureLayer(bad); }, "invalid layer index.");
        expectThrowsMessage([&] { layers.addObject(bad, 0, 1); }, "invalid layer index.");
        expectThrowsMessage([&] { layers.createObject(L"x", bad, 0, 1); }, "invalid layer index.");
        expectThrowsMessage([&] { layers.setObjectLayer(object, bad); }, "invalid layer index.");
        // Each refusal has to come before any change: the layer count, the object's layer, its
        // list and the dirty flags must all be as they were.
        EXPECT_EQ(layers.getLayerCount(), 1);
        EXPECT_EQ(object->layer, 0);
        EXPECT_EQ(layers.entries[0]->objects.size(), 1u);
        EXPECT_FALSE(layers.entries[0]->sortDirty || layers.entries[0]->removeDirty);
        EXPECT_TRUE(layers.getEntry(-1).objects.empty());
    }
    // Removing needs an existing layer, so with a single layer even 1 is refused, although
    // ensureLayer would accept it.
    for (std::int32_t bad : {-1, 1, INT_MAX}) {
        expectThrowsMessage([&] { layers.removeLayer(bad); }, "invalid layer index.");
    }
    EXPECT_EQ(object->layer, 0);
    EXPECT_NO_THROW(layers.ensureLayer(LayerObjectManager::MaxLayerIndex));
    EXPECT_EQ(layers.getLayerCount(), 10000);

    // insertLayer refuses once the last layer is the last allowed one.
    LayerObjectManager full;
    // An insertion needs the entry after the last used layer, which here would be 10000. The
    // object must still be in place after the refusal.
    place(full, LayerObjectManager::MaxLayerIndex, 0, 1);
    full.updateLayerObjectList();
    expectThrowsMessage([&] { full.insertLayer(0); }, "invalid layer index.");
    EXPECT_EQ(full.entries[std::size_t(LayerObjectManager::MaxLayerIndex)]->objects.size(), 1u);
    EXPECT_EQ(full.getLayerCount(), 10000);

    constexpr std::int32_t maxFrame = LayerObjectManager::MaxFrame;
    // The pairs cover a negative start, an end past the last frame, an end before the start, and
    // extreme values whose length would not fit in 32 bits.
    for (auto [start, end] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {-1, 5}, {0, maxFrame + 1}, {10, 9}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}}) {
        expectThrowsMessage([&, start = start, end = end] { layers.addObject(0, start, end); }, "invalid object range");
    }
    EXPECT_EQ(layers.entries[0]->objects.size(), 1u);
    // Start and end may be equal, because ends are inclusive and such an object is one frame long.
    EXPECT_NO_THROW(layers.addObject(1, maxFrame, maxFrame));

    // Growing never moves an end past the last frame.
    LayerObjectManager edge;
    auto late = place(edge, 0, maxFrame - 10, maxFrame - 5);
    edge.updateLayerObjectList();
    // A huge length must be limited without overflowing when it is added to the start.
    edge.setObjectLength(*late, INT_MAX, false);
    EXPECT_EQ(late->frame.end, maxFrame);
    auto early = place(edge, 1, 5, 10);
    edge.updateLayerObjectList();
    // With the end kept, the growth goes left and stops at frame 0.
    edge.setObjectLength(*early, INT_MAX, true);
    EXPECT_EQ(early->frame.start, 0);
    EXPECT_EQ(early->frame.end, 10);
    edge.setObjectLengthScaled(*late, INT_MAX);
    EXPECT_EQ(late->frame.end, maxFrame);
}

// One resize call with its input and the frame range and offsets expected afterwards. Lengths
// count both ends, so 40 to 59 is 20 frames.
struct ResizeCase {
    const char* name;
    int operation;  // 0 length, 1 scaled, 2 section length, 3 frame section
    std::int32_t start, end;
    // Points that split the object into sections, counted from its start and rising; two points
    // make sections 0, 1 and 2.
    std::vector<std::int32_t> offsets;
    std::int32_t a, b;  // length / section, length / new start, new end
    // Keeps the end fixed and moves the start instead. In the section rows this matters for
    // section 0; for section 1 the result is the same either way.
    bool keepEnd;
    std::int32_t wantStart, wantEnd;
    std::vector<std::int32_t> wantOffsets;
};

TEST(LayerObjectManager, ResizeOperations)
{
    // Neighbours on the same layer: one ending at 19, one starting at 100.
    const std::vector<ResizeCase> cases = {
        {"length to one frame", 0, 40, 59, {}, 1, 0, false, 40, 40, {}},
        {"shrink keeping end", 0, 40, 59, {}, 5, 0, true, 55, 59, {}},
        {"grow to next", 0, 40, 59, {}, 500, 0, false, 40, 99, {}},
        {"grow left to previous", 0, 40, 59, {}, 500, 0, true, 20, 59, {}},
        {"grow left freely", 0, 40, 59, {}, 30, 0, true, 30, 59, {}},
        {"points keep length", 0, 40, 59, {5}, 3, 0, false, 40, 59, {5}},
        {"same length", 0, 40, 59, {}, 20, 0, false, 40, 59, {}},
        {"scaled", 1, 0, 99, {20, 50}, 50, 0, false, 0, 49, {9, 24}},
        {"scaled stops at next", 1, 40, 59, {10}, 200, 0, false, 40, 99, {31}},
        {"scaled keeps points apart", 1, 40, 59, {1, 2, 3}, 2, 0, false, 40, 44, {1, 2, 3}},
        {"section grows", 2, 40, 59, {5, 10}, 1, 8, false, 40, 62, {5, 13}},
        {"last section shrinks", 2, 40, 59, {5, 10}, 2, 4, false, 40, 54, {5, 10}},
        {"first section shrinks keeping end", 2, 40, 59, {5, 10}, 0, 2, true, 43, 59, {2, 7}},
        {"section grows keeping end", 2, 40, 59, {5, 10}, 1, 8, true, 40, 62, {5, 13}},
        {"section stops at next", 2, 40, 59, {5, 10}, 2, 500, false, 40, 99, {5, 10}},
        {"section keeps a frame", 2, 40, 59, {5, 10}, 1, -20, false, 40, 55, {5, 6}},
        {"frame section without points", 3, 40, 59, {}, 45, 50, false, 45, 50, {}},
        {"frame section same span", 3, 40, 59, {3}, 60, 79, false, 60, 79, {3}},
        {"frame section scaled", 3, 0, 99, {20, 50}, 0, 49, false, 0, 49, {9, 24}},
    };
    // The object is placed last and sorted between its neighbours by the filing, which leaves it
    // frames 20 to 99 to grow into.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        LayerObjectManager layers;
        place(layers, 0, 0, 19);
        place(layers, 0, 100, 120);
        auto object = place(layers, 0, item.start, item.end, item.offsets);
        layers.updateLayerObjectList();
        switch (item.operation) {
        case 0:
            // A plain length change leaves an object with points alone, as the row with offset 5
            // shows; without points, growth stops beside the neighbour.
            layers.setObjectLength(*object, item.a, item.keepEnd);
            break;
        case 1:
            // Offsets scale with the distance from first to last frame, rounded down: from 0-99 to
            // 0-49, 20 becomes 20 * 49 / 99 = 9. Points must stay at least one frame apart and
            // before the end, so {1, 2, 3} asked to fit in 2 frames gets 5, ending at 44.
            layers.setObjectLengthScaled(*object, item.a);
            break;
        case 2:
            // Later points and the end shift by the change: section 1 going from 5 to 8 moves
            // point 10 to 13 and end 59 to 62. The last section runs to the end frame, so length 4
            // after point 10 ends at 40 + 14 = 54. A negative length becomes 1.
            layers.setSectionLength(*object, item.a, item.b, item.keepEnd);
            break;
        default:
            // Sets start and end together and scales the offsets to the new span; an equal span,
            // such as 40-59 to 60-79, leaves them untouched.
            layers.updateObjectFrameSection(*object, item.a, item.b);
            break;
        }
        EXPECT_EQ(object->frame.start, item.wantStart);
        EXPECT_EQ(object->frame.end, item.wantEnd);
        EXPECT_EQ(object->frame.sectionOffsets, item.wantOffsets);
    }
}

// Three points need offsets 1, 2 and 3 and an end of at least 4. Ranges 0-2 and 0-3 are too short
// and are refused, where the scaled resize would lengthen the object instead.
TEST(LayerObjectManager, FailedFrameSectionUpdateChangesNothing)
{
    LayerObjectManager layers;
    auto object = place(layers, 0, 10, 40, {5, 10, 20});
    layers.updateLayerObjectList();
    expectThrowsMessage([&] { layers.updateObjectFrameSection(*object, 0, 2); }, "invalid object range");
    expectThrowsMessage([&] { layers.updateObjectFrameSection(*object, 0, 3); }, "invalid object range");
    EXPECT_EQ(object->frame.start, 10);
    EXPECT_EQ(object->frame.end, 40);
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{5, 10, 20}));
    // A refused update must not ask for a new sort either.
    EXPECT_FALSE(layers.entries[0]->sortDirty);
    // Here 5, 10 and 20 over a span of 30 scale to 0, 1 and 2 over a span of 4, and are pushed up
    // to 1, 2 and 3.
    EXPECT_NO_THROW(layers.updateObjectFrameSection(*object, 0, 4));
    EXPECT_EQ(object->frame.sectionOffsets, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(LayerObjectManager, UnfiledMovesSurviveLayerMoves)
{
    LayerObjectManager layers;
    auto a = place(layers, 0, 0, 5);
    auto b = place(layers, 1, 0, 5);
    layers.updateLayerObjectList();
    // a leaves layer 0 for layer 2 but still sits in entry 0 until filed.
    layers.setObjectLayer(a, 2);
    // The move renumbers the objects that belong to the moved entries. Object a sits in one of
    // them but already has layer 2, so its number must not be touched.
    EXPECT_TRUE(layers.moveLayer(0, 1));
    EXPECT_EQ(a->layer, 2) << "an object waiting to leave keeps its new layer";
    EXPECT_EQ(b->layer, 0);
    // Placing an object back on the layer it waits to leave files it once.
    layers.setObjectLayer(a, 1);
    layers.updateLayerObjectList();
    checkInvariants(layers, 2);
    EXPECT_EQ(layers.entries[1]->objects.size(), 1u);

    // A deleted object put back before a filing is filed once.
    a->layer = -1;
    // Sets by hand what a deletion leaves behind: layer -1 and an entry marked for clean-up, with
    // the object still in its list.
    layers.entries[1]->removeDirty = true;
    layers.setObjectLayer(a, 1);
    layers.updateLayerObjectList();
    checkInvariants(layers, 2);
}

TEST(LayerObjectManager, ClearTakesEveryObjectOut)
{
    LayerObjectManager layers;
    auto a = place(layers, 2, 0, 5);
    layers.entries[2]->layer->name = L"kept until clear";
    layers.updateLayerObjectList();
    layers.clear();
    // The test's own pointer keeps the object alive, so the reset layer number can be read after
    // clear.
    EXPECT_EQ(a->layer, -1);
    // One empty layer remains, the same state a new manager starts in.
    EXPECT_EQ(layers.getLayerCount(), 1);
    EXPECT_EQ(layers.lastLayer, 0);
    EXPECT_EQ(layers.lastFrame, 0);
}

TEST(LayerObjectManager, SerialsRise)
{
    LayerObjectManager layers;
    auto a = place(layers, 0, 0, 1);
    auto b = place(layers, 0, 5, 6);
    // Serials start at 1 or above, so 0 is not given to an object, and a later object gets a
    // higher one.
    EXPECT_GE(a->serial, 1u);
    EXPECT_GT(b->serial, a->serial);
}

}  // namespace
