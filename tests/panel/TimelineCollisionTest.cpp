/*
 * Table-driven checks of how a dragged selection finds room among the other objects. A row builds
 * a scene from text, shifts the selected objects by the offsets applied so far and asks
 * findFreeOffset for a further step. The expected layers and frames are that step, not a total;
 * the free-place check at the end adds the two, because the request's blocks keep the positions
 * from before the shift.
 */
#include "TimelineFixture.h"

#include <string>
#include <vector>

#include "panel/timeline/ObjectCollision.h"
#include "project/SelectionRange.h"

namespace TimelineTest {
namespace {

// Rows are initialised by position, so a new field has to go into the same place in the rows as
// here.
struct CollisionCase {
    const char* name;
    const char* scene;
    // "layer:start" of the selected objects.
    std::vector<std::string> selected;
    // Offsets applied since the press: the selection already stands there.
    std::int32_t layerOffset;
    std::int32_t frameOffset;
    // The step asked for on top of layerOffset and frameOffset.
    std::int32_t wantedLayers;
    std::int32_t wantedFrames;
    // Bounds the places left of an obstacle: with 100 here, the object from 200-249 may not land
    // on 50-99 and stops at 150.
    std::int32_t firstVisibleFrame;
    // Layer to lock before the search, -1 for none.
    std::int32_t lockedLayer;
    std::int32_t layers;
    std::int32_t frames;
};

TEST(TimelineCollisionTest, FindsTheNearestFreePlaceOrTheNearestLayerWithRoom)
{
    // The step nearest to the wanted one wins. Object 100-149 against obstacle 200-249 can stop at
    // 150 or jump to 250, steps 50 and 150: wanting 60 gives 50, wanting 140 gives 150, and
    // wanting 100 is 50 away from both and goes right. Selected objects on one layer count as one
    // span, so 0-9 and 40-49 need 50 free frames in a row.
    const std::vector<CollisionCase> cases = {
        {"a free place keeps the wanted step", "L0: 100-149 | L0: 200-249", {"0:100"}, 0, 0, 0, 20, 0, -1, 0, 20},
        {"before the obstacle is nearer", "L0: 100-149 | L0: 200-249", {"0:100"}, 0, 0, 0, 60, 0, -1, 0, 50},
        {"after the obstacle is nearer", "L0: 100-149 | L0: 200-249", {"0:100"}, 0, 0, 0, 140, 0, -1, 0, 150},
        {"a tie goes right", "L0: 100-149 | L0: 200-249", {"0:100"}, 0, 0, 0, 100, 0, -1, 0, 150},
        {"moving left past an obstacle", "L0: 100-149 | L0: 200-249", {"0:200"}, 0, 0, 0, -140, 0, -1, 0, -150},
        {"the left side stops at the first visible frame", "L0: 100-149 | L0: 200-249", {"0:200"}, 0, 0, 0, -140,
         100, -1, 0, -50},
        {"the left side stops at frame 0", "L0: 20-69 | L0: 120-169", {"0:120"}, 0, 0, 0, -110, 0, -1, 0, -50},
        {"the right side raises a start below 0", "L0: 10-19", {"0:10"}, 0, 0, 0, -15, 0, -1, 0, -10},
        {"the right side may reach the end of the view", "L0: 0-9 | L0: 20-29 | L0: 40-49 | L0: 50-900",
         {"0:0", "0:40"}, 0, 0, 0, 5, 0, -1, 0, 901},
        {"an unselected object between two selected ones always collides", "L0: 0-9 | L0: 20-29 | L0: 40-49",
         {"0:0", "0:40"}, 0, 0, 0, 5, 0, -1, 0, 30},
        {"the whole span must be free on the other layer", "L0: 0-9 | L0: 20-29 | L0: 40-49 | L1: 25-26",
         {"0:0", "0:40"}, 0, 0, 1, 0, 0, -1, 1, 27},
        {"the span changes layer where it is free", "L0: 0-9 | L0: 20-29 | L0: 40-49 | L1: 60-69", {"0:0", "0:40"}, 0,
         0, 1, 0, 0, -1, 1, 0},
        {"no room on either side and no layer step", "L0: 0-9 | L0: 20-29 | L0: 40-49 | L0: 50-999", {"0:0", "0:40"},
         0, 0, 0, 5, 0, -1, 0, 0},
        {"the layer step shrinks toward 0", "L0: 100-149 | L2: 0-999 | L3: 0-999", {"0:100"}, 0, 0, 3, 0, 0, -1, 1,
         0},
        {"a downward layer step shrinks toward 0 as well", "L0: 0-999 | L3: 100-149", {"3:100"}, 0, 0, -3, 0, 0, -1,
         -2, 0},
        {"a layer past the scene's list is empty", "L0: 100-149", {"0:100"}, 0, 0, 40, 7, 0, -1, 40, 7},
        {"a locked layer takes objects", "L0: 100-149", {"0:100"}, 0, 0, 1, 0, 0, 1, 1, 0},
        {"a locked layer's objects are obstacles", "L0: 100-149 | L1: 90-159", {"0:100"}, 0, 0, 1, 0, 0, 1, 1, 60},
        {"every block counts", "L0: 100-149 | L1: 120-169 | L1: 180-199", {"0:100", "1:120"}, 0, 0, 0, 20, 0, -1, 0,
         10},
        {"the offsets applied so far count", "L0: 100-149 | L1: 170-200", {"0:100"}, 1, 10, 0, 20, 0, -1, 0, 10},
    };
    for (const CollisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Edit::Scene scene(0, 0);
        buildSceneText(scene, c.scene);
        if (c.lockedLayer >= 0) {
            scene.layers.ensureLayer(c.lockedLayer).layer->lock = true;
        }
        std::vector<std::shared_ptr<Edit::Object>> selected;
        for (const std::string& word : c.selected) {
            const auto colon = word.find(':');
            const auto object =
                scene.layers.getEntry(std::stoi(word.substr(0, colon))).getObjectAt(std::stoi(word.substr(colon + 1)));
            // A row naming a place without an object ends the test here, before the pointer is
            // used.
            ASSERT_NE(object, nullptr) << word;
            object->selected = true;
            selected.push_back(object);
        }
        // Taken before the shift below, so it describes the positions at the press.
        Edit::SelectionRange summary;
        summary.calculate(selected);
        // The selection stands where the offsets so far have put it.
        for (const auto& object : selected) {
            if (c.layerOffset != 0) {
                scene.layers.setObjectLayer(object, object->layer + c.layerOffset);
            }
            object->frame.start += c.frameOffset;
            object->frame.end += c.frameOffset;
        }
        // The frames were written directly into the objects, so the layer lists are refreshed
        // before the search reads them.
        scene.layers.updateLayerObjectList();
        auto request = Component::Timeline::makeMoveRequest(summary);
        request.layerOffset = c.layerOffset;
        request.frameOffset = c.frameOffset;
        request.firstVisibleFrame = c.firstVisibleFrame;
        // Bounds the places to the right: behind 50-900 the span may start at 901, but behind
        // 50-999 it would have to start at 1000, past the view's last frame 999.
        request.visibleFrameCount = 1000;
        const auto step = Component::Timeline::findFreeOffset(scene.layers, request, {c.wantedLayers, c.wantedFrames});
        EXPECT_EQ(step.layers, c.layers);
        EXPECT_EQ(step.frames, c.frames);
        // A zero step is exempt: it is also the answer when there is no room, and a span with an
        // unselected object inside it is not free even where it stands.
        EXPECT_TRUE((step.layers == 0 && step.frames == 0) ||
                    Component::Timeline::isPlacementFree(scene.layers, request.blocks, c.layerOffset + step.layers,
                                                         c.frameOffset + step.frames))
            << "an applied step always lands on a free place";
    }
}

}  // namespace
}  // namespace TimelineTest
