/*
 * Checks where paste, duplicate and gap closing put objects. The paste and duplicate tests run 300
 * random scenes each from a fixed seed: they place the scene, find the expected offset by trying
 * one after another on plain spans, run the edit command and look for each object at its expected
 * place. Collisions are judged by one block per layer, not object by object. Gap closing is
 * checked on a single written scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CommandHarness.h"
#include "command/EditCommand.h"

namespace {

using Edit::EditCommand;

// Both ends are inclusive: an object of length 1 at frame 3 is 3-3.
struct Span {
    std::int32_t layer;
    std::int32_t start;
    std::int32_t end;
};

// Blocks of a buffer: per layer, its lowest start and highest end.
std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> blocksOf(const std::vector<Span>& objects)
{
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> blocks;
    for (const auto& object : objects) {
        // try_emplace leaves an existing block alone, so the first object of a layer sets it and
        // later ones widen it: 2-4 and 9-12 give 2-12, with the gap 5-8 counted as taken.
        auto [found, added] = blocks.try_emplace(object.layer, object.start, object.end);
        if (!added) {
            found->second.first = std::min(found->second.first, object.start);
            found->second.second = std::max(found->second.second, object.end);
        }
    }
    return blocks;
}

// As both ends are inclusive, 0-4 and 4-8 overlap while 0-4 and 5-8 do not. The 64-bit parameters
// take positions with an offset already added, without narrowing.
bool overlaps(const std::vector<Span>& scene, std::int64_t layer, std::int64_t start, std::int64_t end)
{
    return std::any_of(scene.begin(), scene.end(), [&](const Span& object) {
        return object.layer == layer && object.start <= end && start <= object.end;
    });
}

class PlacementTest : public CommandTest::CommandHarness {
protected:
    // Non-overlapping objects on layers 0 .. layers − 1.
    std::vector<Span> randomScene(std::mt19937& random, std::int32_t layers)
    {
        std::vector<Span> spans;
        for (std::int32_t layer = 0; layer < layers; ++layer) {
            // The next free frame of the layer. With start 3, length 4 and gap 2, the first object
            // is 3-6 and the next starts at 9; a gap of 0 makes neighbours touch.
            std::int32_t frame = std::int32_t(random() % 6);
            const auto count = std::int32_t(random() % 6);
            for (std::int32_t i = 0; i < count; ++i) {
                const std::int32_t length = 1 + std::int32_t(random() % 8);
                spans.push_back({layer, frame, frame + length - 1});
                frame += length + std::int32_t(random() % 5);
            }
        }
        return spans;
    }

    // Replaces the scene's objects by the spans and gives each one effect. Focus and selection are
    // cleared too, as they could still refer to objects of the previous trial.
    void place(const std::vector<Span>& spans)
    {
        scene().layers.clear();
        scene().view.focusObject.reset();
        edit.clearSelection(false);
        auto& layers = scene().layers;
        for (const auto& span : spans) {
            // The position indexes the layer's object list, so it is used before another object is
            // added.
            const std::size_t position = layers.addObject(span.layer, span.start, span.end);
            layers.findEntry(span.layer)->objects[position]->effects.list.push_back(make(L"テスト位置"));
        }
        layers.updateLayerObjectList();
    }

    std::vector<Span> allObjects()
    {
        std::vector<Span> spans;
        for (const auto& entry : scene().layers.entries) {
            for (const auto& object : entry->objects) {
                spans.push_back({object->layer, object->frame.start, object->frame.end});
            }
        }
        return spans;
    }
};

TEST_F(PlacementTest, PasteFindsTheSmallestFrameOffsetAtWhichNoLayerCollides)
{
    std::mt19937 random(31);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const auto spans = randomScene(random, 5);
        place(spans);
        std::vector<Span> buffer;
        const auto count = 1 + std::int32_t(random() % 4);
        edit.copyBuffer.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t start = std::int32_t(random() % 20);
            // Braces evaluate from left to right, which keeps the order of the random draws fixed.
            // Objects are drawn independently, so two in the buffer may overlap or be equal.
            const Span span{std::int32_t(random() % 3) + 2, start, start + std::int32_t(random() % 6)};
            buffer.push_back(span);
            Edit::Object source(span.layer, span.start, span.end);
            source.effects.list.push_back(make(L"テスト位置"));
            edit.copyBuffer.pushObject(source);
        }
        const std::int32_t layer = std::int32_t(random() % 4);
        const std::int32_t frame = std::int32_t(random() % 30);

        std::int32_t minLayer = std::numeric_limits<std::int32_t>::max();
        std::int32_t minStart = std::numeric_limits<std::int32_t>::max();
        for (const auto& span : buffer) {
            minLayer = std::min(minLayer, span.layer);
            minStart = std::min(minStart, span.start);
        }
        // The lowest buffer layer lands on the paste layer, the earliest start on the paste frame.
        // Layers 3 and 4 pasted at layer 1 give −2 and land on 1 and 2.
        const std::int64_t layerOffset = layer - minLayer;
        std::int64_t expected = frame - minStart;
        const auto blocks = blocksOf(buffer);
        const auto collides = [&](std::int64_t offset) {
            return std::any_of(blocks.begin(), blocks.end(), [&](const auto& block) {
                return overlaps(spans, block.first + layerOffset, block.second.first + offset,
                                block.second.second + offset);
            });
        };
        // Only later frames are tried. With 0-4 in the scene, a two-frame block asked for at frame
        // 3 collides at 3-4 and 4-5 and fits at 5-6. Past the last object nothing collides, so the
        // loop ends.
        while (collides(expected)) {
            ++expected;
        }

        EditCommand::pasteObject(layer, frame);
        const auto after = allObjects();
        // Counts the objects because the search below cannot tell two equal buffer objects apart.
        ASSERT_EQ(after.size(), spans.size() + buffer.size());
        std::vector<Span> pasted;
        for (const auto& object : after) {
            // A correctly pasted object is not dropped here: its place was free, so it equals no
            // old span.
            if (std::none_of(spans.begin(), spans.end(), [&](const Span& old) {
                    return old.layer == object.layer && old.start == object.start && old.end == object.end;
                })) {
                pasted.push_back(object);
            }
        }
        for (const auto& span : buffer) {
            const Span wanted{std::int32_t(span.layer + layerOffset), std::int32_t(span.start + expected),
                              std::int32_t(span.end + expected)};
            EXPECT_TRUE(std::any_of(pasted.begin(), pasted.end(), [&](const Span& object) {
                return object.layer == wanted.layer && object.start == wanted.start && object.end == wanted.end;
            })) << "buffer object on layer " << span.layer << " at " << span.start << " expected at offset "
                << expected;
        }
    }
}

TEST_F(PlacementTest, DuplicateFindsTheSmallestFreeLayerOffset)
{
    std::mt19937 random(131);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const auto spans = randomScene(random, 6);
        place(spans);
        if (spans.empty()) {
            continue;
        }
        std::vector<Span> selected;
        for (const auto& entry : scene().layers.entries) {
            for (const auto& object : entry->objects) {
                // Selects about a third of the objects. An unselected object between two selected
                // ones still lies inside their block.
                if (random() % 3 == 0) {
                    scene().view.selection.addObject(object, scene().layers);
                    selected.push_back({object->layer, object->frame.start, object->frame.end});
                }
            }
        }
        if (selected.empty()) {
            continue;
        }
        std::int32_t minLayer = std::numeric_limits<std::int32_t>::max();
        std::int32_t maxLayer = std::numeric_limits<std::int32_t>::min();
        for (const auto& span : selected) {
            minLayer = std::min(minLayer, span.layer);
            maxLayer = std::max(maxLayer, span.layer);
        }
        const auto blocks = blocksOf(selected);
        // A selection on layers 1 and 3 starts at offset 2. One on a single layer starts at 0,
        // where the block hits its own originals, so the result is at least 1.
        std::int64_t expected = maxLayer - minLayer;
        // Frames stay as they are and only the layer moves. The search ends at the latest when the
        // blocks have passed layer 5, the last one filled here.
        while (std::any_of(blocks.begin(), blocks.end(), [&](const auto& block) {
            return overlaps(spans, block.first + expected, block.second.first, block.second.second);
        })) {
            ++expected;
        }

        // A copy of the list, since a reference would be compared with itself.
        const auto bufferBefore = edit.copyBuffer.objects;
        EditCommand::duplicateObject();
        EXPECT_EQ(edit.copyBuffer.objects, bufferBefore) << "the copy buffer is not touched";
        const auto after = allObjects();
        ASSERT_EQ(after.size(), spans.size() + selected.size());
        for (const auto& span : selected) {
            EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const Span& object) {
                return object.layer == span.layer + expected && object.start == span.start && object.end == span.end;
            })) << "copy of layer " << span.layer << " at " << span.start << " expected " << expected << " below";
        }
    }
}

// Several ranges on one layer, listed out of order; the layers beside it stay.
TEST_F(PlacementTest, GapClosingMovesEachObjectByTheRangesBeforeIt)
{
    // On layer 0, 10-14 has only 5-9 before it and moves back 5 frames; 20-29 also has 15-19 and
    // moves 10; 40-49 moves 20 and 60-61 moves 30. On layer 2 both ranges lie before 70-79, which
    // moves 20 to 50-59.
    const auto result = run("L0: 0-4, 10-14, 20-29, 40-49, 60-61 | L1: 10-14, 30-39 | L2: 70-79", [this] {
        auto section = edit.beginUpdateSection();
        section.objectsChanged = true;
        // One group around the whole call makes the moves on both layers a single undo step.
        section.beginUndoGroup();
        EditCommand::LayerRanges ranges{{0, {{30, 39}, {5, 9}, {50, 59}, {15, 19}}}, {2, {{0, 9}, {20, 29}}}};
        EditCommand::closeLayerGaps(section, ranges);
    });
    EXPECT_EQ(result.scene, "L0: 0-4, 5-9, 10-19, 20-29, 30-31 | L1: 10-14, 30-39 | L2: 50-59");
    EXPECT_EQ(result.steps, 1u);
}

}  // namespace
