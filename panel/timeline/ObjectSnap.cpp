/*
 * Pulls a frame to the nearest point of interest within an allowed distance. findSnapFrame offers
 * object starts, section points, object ends, the closest tempo grid line and the cursor to one
 * Best record, which keeps the closest. Its distance argument goes in as the allowed range, which
 * snapDistance can supply for a zoom, and comes out as the signed shift to apply. tempoGridSpacing
 * decides whether grid lines are far enough apart to use, and whether they stand for beats or
 * bars.
 */
#include "panel/timeline/ObjectSnap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "project/Object.h"
#include "project/Scene.h"

namespace Component::Timeline {

namespace {

std::int32_t clampFrame(std::int64_t frame)
{
    return std::int32_t(std::clamp<std::int64_t>(frame, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// The nearest candidate so far; its distance starts at the allowed one.
struct Best {
    std::int64_t target;
    std::int64_t distance;
    std::int64_t frame = 0;
    bool found = false;

    void offer(std::int64_t candidate)
    {
        const std::int64_t d = candidate < target ? target - candidate : candidate - target;
        // The comparison is strict: a candidate exactly at the allowed distance is refused, and of
        // two equally near ones the first offered stays.
        if (d < distance) {
            distance = d;
            frame = candidate;
            found = true;
        }
    }
};

}  // namespace

std::optional<TempoGridSpacing> tempoGridSpacing(std::int32_t zoom, std::int32_t rate, std::int32_t scale,
                                                 double beatsPerMinute, std::int32_t beatsPerBar,
                                                 double offsetSeconds)
{
    // The negated test also rejects a NaN tempo, which a plain comparison with <= 0 would let
    // through.
    if (rate <= 0 || scale <= 0 || !(beatsPerMinute > 0.0) || zoom <= 0) {
        return std::nullopt;
    }
    // At rate 30, scale 1 and 120 beats per minute a beat is 30 * 60 / 120 = 15 frames. At zoom
    // 10000 that is 15 pixels, so beats are used; at zoom 2000 it is only 3 pixels, and bars of 4
    // beats, 12 pixels wide, take over.
    const double beat = double(rate) * 60.0 / (double(scale) * beatsPerMinute);
    const double start = double(rate) * offsetSeconds / double(scale);
    const double pixelsPerFrame = double(zoom) / 10000.0;
    if (beat * pixelsPerFrame > 5.0) {
        return TempoGridSpacing{beat, start, true};
    }
    if (beatsPerBar >= 2 && beat * beatsPerBar * pixelsPerFrame > 5.0) {
        return TempoGridSpacing{beat * beatsPerBar, start, false};
    }
    return std::nullopt;
}

std::int32_t snapDistance(std::int32_t zoom)
{
    // Eight pixels in frames, plus one to make up for the strict comparison in Best: zoom 10000
    // gives 9, so candidates up to 8 frames away are accepted.
    return 80000 / std::max(zoom, 1) + 1;
}

bool findSnapFrame(const Edit::Scene& scene, std::int32_t frame, std::int32_t& distance, const SnapOptions& options)
{
    const std::int64_t a = frame;
    // Only the size of the incoming distance counts; widening before the negation keeps the
    // smallest 32-bit value from overflowing.
    const std::int64_t g = distance < 0 ? -std::int64_t(distance) : std::int64_t(distance);
    Best best{a, g};

    const auto& layers = scene.layers;
    const std::int32_t lastLayer = std::min(layers.lastLayer, layers.getLayerCount() - 1);
    const std::int32_t from = clampFrame(a - g);
    const std::int64_t to = a + g;
    for (std::int32_t layer = 0; layer <= lastLayer; ++layer) {
        const auto& objects = layers.getEntry(layer).objects;
        for (std::size_t i = layers.getEntry(layer).lowerBoundByEnd(from);
             i < objects.size() && objects[i]->frame.start <= to; ++i) {
            const Edit::Object& object = *objects[i];
            if (options.skipSelected && object.selected) {
                continue;
            }
            best.offer(object.frame.start);
            for (const std::int32_t offset : object.frame.sectionOffsets) {
                best.offer(std::int64_t(object.frame.start) + offset);
            }
            // The end frame belongs to the object, so the frame after it is offered and a snapped
            // object follows without gap or overlap.
            best.offer(std::int64_t(object.frame.end) + 1);
        }
    }

    if (options.tempoGrid) {
        const auto& view = scene.view;
        if (const auto grid = tempoGridSpacing(view.zoom.getValue(), scene.videoRate, scene.videoScale,
                                               double(view.tempoBpm), view.tempoBeat, double(view.tempoOffset))) {
            const double k = std::round((double(a) - grid->start) / grid->spacing);
            // Lines can fall between frames and are rounded up to a whole one: with spacing 12.5
            // and start 0, frame 40 gives k = 3 and 37.5 becomes 38.
            const double line = std::ceil(k * grid->spacing + grid->start);
            // Lines before frame 0 would pull objects off the timeline.
            if (line >= 0.0 && line <= double(std::numeric_limits<std::int32_t>::max())) {
                best.offer(std::int64_t(line));
            }
        }
    }

    // At distance 0 nothing can be nearer, so the cursor is skipped.
    if (options.cursor && best.distance > 0) {
        best.offer(scene.view.cursorFrame);
    }

    if (!best.found) {
        return false;
    }
    // For frame 100 and a best candidate of 96 the caller gets -4. When nothing is found, distance
    // keeps its incoming value.
    distance = clampFrame(best.frame - a);
    return true;
}

}  // namespace Component::Timeline
