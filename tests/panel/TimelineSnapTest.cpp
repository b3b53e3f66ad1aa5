/*
 * Tests the search for a frame to snap to, among object edges, section points, tempo grid lines
 * and the cursor. A table runs the free functions on a fresh scene per case: the search takes the
 * allowed reach in distance and overwrites it with the signed correction, and snapApplies then
 * judges that correction against the zoom. The last tests go through the strip of a real panel,
 * where settings decide which candidates are asked.
 */
#include "TimelineFixture.h"

#include <string>
#include <vector>

#include "panel/timeline/ObjectSnap.h"

namespace timeline_snap_test {

using namespace TimelineTest;

namespace {

// With these defaults a beat is 30 * 60 / 120 = 15 frames and a bar is 60. The frame rate is rate
// divided by scale, so 30000 and 1001 give about 29.97.
struct Tempo {
    std::int32_t rate = 30;
    std::int32_t scale = 1;
    float beatsPerMinute = 120.0f;
    std::int32_t beatsPerBar = 4;
    float offsetSeconds = 0.0f;
};

struct SnapCase {
    const char* name;
    std::int32_t frame;
    // The reach in frames; its sign is ignored and a candidate must be strictly nearer. Frame 109
    // with reach 9 does not find the start at 100, frame 108 does.
    std::int32_t distance;
    bool skipSelected;
    bool tempoGrid;
    Tempo tempo;
    std::int32_t zoom;
    // -1: the cursor is not asked.
    std::int32_t cursor;
    bool found;
    // The correction when found; otherwise the distance as it must stay.
    std::int32_t result;
    // Whether the correction is also short enough on screen: 7 frames at zoom 20000 are 14 pixels
    // and too far, 4 frames are 8 pixels and still count.
    bool applied;
};

// Layer 3's object is the selected one; layer 2's reaches far on both sides.
constexpr const char* kScene = "L0: 100-199 @150 | L1: 204-249 | L2: 2000-5000 | L3: 300-309";

TEST(TimelineSnapTest, FindsTheStrictlyNearestCandidateOfObjectsGridAndCursor)
{
    const Tempo plain;
    Tempo ntsc;
    ntsc.rate = 30000;
    ntsc.scale = 1001;
    Tempo oneBeatBars;
    oneBeatBars.beatsPerBar = 1;
    Tempo tenFrameBeats;
    tenFrameBeats.beatsPerMinute = 180.0f;
    Tempo halfSecond;
    halfSecond.offsetSeconds = 0.5f;
    Tempo nineFrames;
    nineFrames.offsetSeconds = 0.3f;
    // Grid lines need more than 5 pixels between them. Beats of 15 frames at zoom 3000 are 4.5
    // pixels apart, so the 60-frame bars are used and 1000 goes to 1020. If bars are too close as
    // well, or are no longer than a beat, there is no grid. Lines between frames round up: at
    // 29.97 frames a second beat 67 falls on 1003.995 and snaps to 1004.
    const std::vector<SnapCase> cases = {
        {"an object's start", 103, 9, false, false, plain, 10000, -1, true, -3, true},
        {"a section point", 148, 9, false, false, plain, 10000, -1, true, 2, true},
        {"an end plus one", 197, 9, false, false, plain, 10000, -1, true, 3, true},
        {"a tie keeps the candidate found first", 202, 9, false, false, plain, 10000, -1, true, -2, true},
        {"a nearer candidate on a later layer wins", 203, 9, false, false, plain, 10000, -1, true, 1, true},
        {"the distance itself is out of reach", 109, 9, false, false, plain, 10000, -1, false, 9, false},
        {"a negative distance reaches as far", 108, -9, false, false, plain, 10000, -1, true, -8, true},
        {"nothing found keeps a negative distance", 109, -9, false, false, plain, 10000, -1, false, -9, false},
        {"a wide object's far edges", 3000, 9, false, false, plain, 10000, -1, false, 9, false},
        {"selected objects are skipped when asked", 302, 9, true, false, plain, 10000, -1, false, 9, false},
        {"selected objects count otherwise", 302, 9, false, false, plain, 10000, -1, true, -2, true},
        {"beats of 15 frames", 1008, 9, false, true, plain, 10000, -1, true, -3, true},
        {"the grid index is rounded, not truncated", 1013, 9, false, true, plain, 10000, -1, true, 7, true},
        {"bars when beats lie 4.5 pixels apart", 1000, 27, false, true, plain, 3000, -1, true, 20, true},
        {"beats exactly 5 pixels apart are too close", 1008, 17, false, true, tenFrameBeats, 5000, -1, true, -8, true},
        {"no grid with one beat a bar", 1000, 27, false, true, oneBeatBars, 3000, -1, false, 27, false},
        {"no grid when bars lie 3 pixels apart", 1000, 161, false, true, plain, 500, -1, false, 161, false},
        {"a fractional line is rounded up", 1000, 9, false, true, ntsc, 10000, -1, true, 4, true},
        {"the tempo offset moves the grid", 20, 9, false, true, halfSecond, 10000, -1, true, -5, true},
        {"grid lines before frame 0 are ignored", 0, 9, false, true, nineFrames, 10000, -1, false, 9, false},
        {"the grid only when asked", 1008, 9, false, false, plain, 10000, -1, false, 9, false},
        {"a grid line nearer than an object", 103, 9, false, true, plain, 10000, -1, true, 2, true},
        {"an object nearer than a grid line", 101, 9, false, true, plain, 10000, -1, true, -1, true},
        {"the cursor", 500, 9, false, false, plain, 10000, 505, true, 5, true},
        {"the cursor nearer than an object", 103, 9, false, false, plain, 10000, 105, true, 2, true},
        {"an object nearer than the cursor", 102, 9, false, false, plain, 10000, 105, true, -2, true},
        {"a tie with the cursor keeps the object", 102, 9, false, false, plain, 10000, 104, true, -2, true},
        {"found beyond the zoom's reach is not applied", 107, 9, false, false, plain, 20000, -1, true, -7, false},
        {"just inside the zoom's reach", 104, 9, false, false, plain, 20000, -1, true, -4, true},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Edit::Scene scene(0, 0);
        buildSceneText(scene, kScene);
        // Selected in every case; only the cases near frame 300 can tell whether skipSelected
        // works.
        scene.layers.getEntry(3).objects.front()->selected = true;
        scene.videoRate = c.tempo.rate;
        scene.videoScale = c.tempo.scale;
        scene.view.tempoBpm = c.tempo.beatsPerMinute;
        scene.view.tempoBeat = c.tempo.beatsPerBar;
        scene.view.tempoOffset = c.tempo.offsetSeconds;
        scene.view.zoom.setValue(c.zoom);
        scene.view.cursorFrame = c.cursor;
        // A copy, because the search writes its result into the variable. When nothing is found it
        // has to keep the value unchanged, sign included.
        std::int32_t distance = c.distance;
        Component::Timeline::SnapOptions options;
        options.skipSelected = c.skipSelected;
        options.tempoGrid = c.tempoGrid;
        options.cursor = c.cursor >= 0;
        EXPECT_EQ(Component::Timeline::findSnapFrame(scene, c.frame, distance, options), c.found);
        EXPECT_EQ(distance, c.result);
        EXPECT_EQ(Component::Timeline::snapApplies(distance, c.zoom), c.applied);
    }
}

TEST(TimelineSnapTest, TheSnapDistanceIsEightPixelsAndAFrame)
{
    // Eight pixels in whole frames plus one. At 3000 that is 26 + 1 = 27; at 100000 eight pixels
    // are less than a frame, so 1 remains and, the comparison being strict, only a correction of 0
    // applies.
    EXPECT_EQ(Component::Timeline::snapDistance(10000), 9);
    EXPECT_EQ(Component::Timeline::snapDistance(100000), 1);
    EXPECT_EQ(Component::Timeline::snapDistance(20), 4001);
    EXPECT_EQ(Component::Timeline::snapDistance(3000), 27);
}

class TimelineSnapFrameTest : public TimelineFixture {
protected:
    TimelineSnapFrameTest()
    {
        buildScene("L0: 100-199");
        makePanel();
    }
};

TEST_F(TimelineSnapFrameTest, SnapFrameFollowsTheMoveSnapAndTempoGridSettings)
{
    // Beats of 15 frames; 1003 lies 2 frames from the line at 1005.
    EXPECT_EQ(strip().snapFrame(103), 100);
    EXPECT_EQ(strip().snapFrame(1003), 1003) << "the grid waits for the timeline's TempoGrid";
    panel().tempoGrid = 1;
    EXPECT_EQ(strip().snapFrame(1003), 1005);
    scene().view.cursorFrame = 1002;
    EXPECT_EQ(strip().snapFrame(1003), 1002) << "the cursor is asked as well";
    // Turns snapping off as a whole: even the object start 3 frames away is ignored now.
    edit().settings.layerObjectMoveSnap = 0;
    EXPECT_EQ(strip().snapFrame(103), 103);
    edit().settings.layerObjectMoveSnap = 1;
    std::int32_t distance = 9;
    // The last argument leaves out the cursor, which still stands at 1002. The result is therefore
    // the grid line at +2 and not the cursor at -1.
    EXPECT_TRUE(strip().findSnapFrame(1003, distance, false, true, false));
    EXPECT_EQ(distance, 2);
}

}  // namespace

}  // namespace timeline_snap_test
