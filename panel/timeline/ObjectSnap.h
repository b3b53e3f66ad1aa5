#pragma once

#include <cstdint>
#include <optional>

namespace Edit {
class Scene;
}

namespace Component::Timeline {

// The tempo grid the strip draws and snaps to: lines k at ceil(k × spacing + start) frames.
struct TempoGridSpacing {
    double spacing;
    double start;
    // Beats are the lines; otherwise bars are.
    bool beats;
};

// Beats when neighbouring beats lie more than 5 pixels apart at the zoom, else bars when a bar has
// two beats or more and bars lie more than 5 pixels apart, else no grid.
std::optional<TempoGridSpacing> tempoGridSpacing(std::int32_t zoom, std::int32_t rate, std::int32_t scale,
                                                 double beatsPerMinute, std::int32_t beatsPerBar,
                                                 double offsetSeconds);

// How far a snap may reach: 8 pixels, plus one frame.
std::int32_t snapDistance(std::int32_t zoom);

// What the snap search may use besides the objects.
struct SnapOptions {
    bool skipSelected = false;
    // Both the caller's wish and the timeline's "TempoGrid" setting.
    bool tempoGrid = false;
    bool cursor = false;
};

// The snap search around frame a within |distance| frames: object starts, section points and
// ends + 1, then the tempo grid line nearest to a, then the cursor frame; a later candidate wins
// only when strictly nearer. A found candidate c leaves c − a in distance and answers true;
// otherwise distance keeps its value. A search may continue another one's distance.
bool findSnapFrame(const Edit::Scene& scene, std::int32_t frame, std::int32_t& distance, const SnapOptions& options);

// A correction is applied only below the snap distance: a search that found nothing leaves the
// distance itself, which therefore never applies.
inline bool snapApplies(std::int32_t correction, std::int32_t zoom)
{
    const std::int64_t magnitude = correction < 0 ? -std::int64_t(correction) : std::int64_t(correction);
    return magnitude < snapDistance(zoom);
}

}  // namespace Component::Timeline
