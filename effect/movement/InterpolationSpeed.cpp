/*
 * Walks a curve through the points by distance instead of by section time. Nodes gathers the
 * points of the item and its linked partners and measures the straight gaps between them. The time
 * curve turns progress into a share of the summed gaps, and the walk turns that share into a
 * section and a fraction. Value, section index and positions all start from the same distances, so
 * they agree on where sections change.
 */
#include "effect/movement/InterpolationSpeed.h"

#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementMath.h"
#include "render/SectionTime.h"

#include <algorithm>

namespace Effect {

namespace {

// The tracks' values at points -1 .. count (clamped), with phantom ends, and
// the distance from each node to the next.
struct Nodes {
    // Entry j holds point j - 1, so section k runs from values[k + 1] to values[k + 2] and its
    // length is lengths[k + 1].
    std::vector<MovementMath::Vector3> values;
    std::vector<double> lengths;

    explicit Nodes(const EffectItemNumber& item)
    {
        const std::int32_t points = static_cast<std::int32_t>(item.points.size());
        if (points < 2) {
            return;
        }
        const MovementMath::Tracks tracks(item);
        values.reserve(static_cast<std::size_t>(points) + 2);
        for (std::int32_t i = -1; i <= points; ++i) {
            values.push_back(tracks.at(i));
        }
        const std::size_t last = values.size() - 1;
        // Kept because values[0] is overwritten next; with two points the end phantom still needs
        // the original value from that slot.
        const MovementMath::Vector3 firstBefore = values[0];
        // The weights add up to 1, so moving all points moves the phantom equally. For 0, 30, 60
        // it gives 0 - 30 + 20 = -10, a node just outside the first point.
        const auto phantom = [](const MovementMath::Vector3& a, const MovementMath::Vector3& b,
                                const MovementMath::Vector3& c) {
            return MovementMath::Vector3{5.0 / 3.0 * a.x - b.x + 1.0 / 3.0 * c.x, 5.0 / 3.0 * a.y - b.y + 1.0 / 3.0 * c.y,
                                         5.0 / 3.0 * a.z - b.z + 1.0 / 3.0 * c.z};
        };
        values[0] = phantom(values[1], values[2], values[3]);
        values[last] = phantom(values[last - 1], values[last - 2], last - 3 == 0 ? firstBefore : values[last - 3]);
        lengths.reserve(last);
        for (std::size_t j = 0; j < last; ++j) {
            lengths.push_back(MovementMath::length(values[j], values[j + 1]));
        }
    }

    // Section distances: the lengths between the real points.
    std::vector<double> distances() const
    {
        if (lengths.size() < 3) {
            return {};
        }
        return std::vector<double>(lengths.begin() + 1, lengths.end() - 1);
    }
};

}  // namespace

InterpolationSpeed::InterpolationSpeed() : MovementBase(L"補間移動(時間制御)", -1, -1, -1, -1, 0, 1, 1)
{
}

double InterpolationSpeed::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                                      const MovementPlace&) const
{
    const Nodes nodes(item);
    const std::vector<double> d = nodes.distances();
    if (d.empty()) {
        // A one-point track (only a hand-written text holds one) stays put.
        return item.getPointValueDouble(0);
    }
    const MovementMath::WalkResult at = MovementMath::walk(d, item.applyTimeCurve(time.progress));
    const std::size_t k = static_cast<std::size_t>(at.section);
    const double a = at.fraction;
    const double prev = nodes.values[k].x;
    const double p0 = nodes.values[k + 1].x;
    const double p1 = nodes.values[k + 2].x;
    const double next = nodes.values[k + 3].x;
    const double l0 = nodes.lengths[k];
    const double l1 = nodes.lengths[k + 1];
    const double l2 = nodes.lengths[k + 2];
    // The floor keeps the divisions finite when neighbouring nodes coincide.
    const double before = std::max(l1 + l0, 1e-4);
    const double after = std::max(l1 + l2, 1e-4);
    // Remaps the fraction for uneven gaps, keeping 0 at 0 and 1 at 1. With three equal lengths the
    // inner controls are 1/3 and 2/3, and r equals a.
    const double r = 3.0 * a * (1.0 - a) * (1.0 - a) * (2.0 / 3.0) * l1 / before +
                     3.0 * a * a * (1.0 - a) * (1.0 - (2.0 / 3.0) * l1 / after) + a * a * a;
    // Inner Bezier controls from length-weighted tangents; equal lengths reduce this one to p0 +
    // (p1 - prev) / 6.
    const double b1 = p0 + ((p1 - p0) * l0 + l1 * (p0 - prev)) / before / 3.0;
    const double b2 = p1 - ((p1 - p0) * l2 + l1 * (next - p1)) / after / 3.0;
    return MovementMath::cubic(p0, b1, b2, p1, r);
}

std::int32_t InterpolationSpeed::getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const
{
    const std::vector<double> d = Nodes(item).distances();
    if (d.empty()) {
        return 0;
    }
    return MovementMath::walk(d, item.applyTimeCurve(time.progress)).section;
}

std::vector<double> InterpolationSpeed::getSectionPositions(const Edit::Object&, const EffectItemNumber& item) const
{
    return MovementMath::sectionPositions(Nodes(item).distances());
}

}  // namespace Effect
