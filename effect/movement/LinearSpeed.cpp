/*
 * Walks the straight path through the points by distance, so longer sections take more of the
 * progress. The path length counts linked partners, which keeps a group's items in the same
 * section as long as their points, flags and curves agree. The value, the section index and the
 * positions all rest on the same distance list. The section comes from the walk, not from the time
 * record's index.
 */
#include "effect/movement/LinearSpeed.h"

#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementMath.h"
#include "render/SectionTime.h"

#include <cmath>

namespace Effect {

namespace {

// One distance per section, along the path of the item and its linked partners.
std::vector<double> distances(const EffectItemNumber& item)
{
    std::vector<double> result;
    const std::int32_t points = static_cast<std::int32_t>(item.points.size());
    if (points < 2) {
        return result;
    }
    result.reserve(static_cast<std::size_t>(points - 1));
    const bool three = item.isLinkedGroupOf(3);
    const bool two = item.isLinkedGroupOf(2);
    const EffectItemNumber& second = item.getGroupPartner(1);
    const EffectItemNumber& third = item.getGroupPartner(2);
    for (std::int32_t i = 0; i + 1 < points; ++i) {
        const double dx = item.getPointValueDouble(i + 1) - item.getPointValueDouble(i);
        if (three) {
            const double dy = second.getPointValueDouble(i + 1) - second.getPointValueDouble(i);
            const double dz = third.getPointValueDouble(i + 1) - third.getPointValueDouble(i);
            result.push_back(std::hypot(dx, dy, dz));
        } else if (two) {
            const double dy = second.getPointValueDouble(i + 1) - second.getPointValueDouble(i);
            result.push_back(std::hypot(dx, dy));
        } else {
            result.push_back(std::fabs(dx));
        }
    }
    // An eased section gets twice the share of progress. Distances 100 and 100 with acceleration
    // become 200 and 100, so the first section takes two thirds of the way. With one section the
    // factor has no effect, since the walk then uses the progress directly.
    if ((item.moveFlags & EffectItemNumber::accelerate) != 0) {
        result.front() *= 2.0;
    }
    if ((item.moveFlags & EffectItemNumber::decelerate) != 0) {
        result.back() *= 2.0;
    }
    return result;
}

}  // namespace

LinearSpeed::LinearSpeed() : MovementBase(L"直線移動(時間制御)", -1, 0, 0, 0, 0, 1, 1)
{
}

double LinearSpeed::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                               const MovementPlace&) const
{
    const std::vector<double> d = distances(item);
    if (d.empty()) {
        // A one-point track (only a hand-written text holds one) stays put.
        return item.getPointValueDouble(0);
    }
    const MovementMath::WalkResult at = MovementMath::walk(d, item.applyTimeCurve(time.progress));
    const double y0 = item.getPointValueDouble(at.section);
    const double y1 = item.getPointValueDouble(at.section + 1);
    // The flags are tested against the walked section, the same first and last entries whose
    // distances were doubled.
    const bool acc = (item.moveFlags & EffectItemNumber::accelerate) != 0 && at.section == 0;
    const bool dec = (item.moveFlags & EffectItemNumber::decelerate) != 0 &&
                     at.section == static_cast<std::int32_t>(d.size()) - 1;
    return MovementMath::linearValue(y0, y1, at.fraction, acc, dec);
}

// Must use the same distances and time curve as getValueAt, or the reported section would differ
// from the one the value lies in.
std::int32_t LinearSpeed::getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const
{
    const std::vector<double> d = distances(item);
    if (d.empty()) {
        return 0;
    }
    return MovementMath::walk(d, item.applyTimeCurve(time.progress)).section;
}

std::vector<double> LinearSpeed::getSectionPositions(const Edit::Object&, const EffectItemNumber& item) const
{
    return MovementMath::sectionPositions(distances(item));
}

}  // namespace Effect
