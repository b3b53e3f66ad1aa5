/*
 * Moves a value along a smooth curve through the section points. curveValue() takes the two ends
 * of the current section and one neighbour on each side, derives a time warp from the section
 * lengths and two inner points from the distances, and evaluates a cubic. Distances use the whole
 * track vector, but the returned value is the x component.
 */
#include "effect/movement/InterpolationMove.h"

#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementMath.h"
#include "render/SectionTime.h"

#include <algorithm>

namespace Effect {

InterpolationMove::InterpolationMove() : MovementBase(L"補間移動", -1, 1, 1, -1, 1, 1, 0)
{
}

double InterpolationMove::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                                     const MovementPlace& place) const
{
    return curveValue(item, time, place);
}

double InterpolationMove::curveValue(const EffectItemNumber& item, const Render::SectionTime& time,
                                     const MovementPlace& place)
{
    using MovementMath::Vector3;
    const std::int32_t index = time.index;
    const std::int32_t count = time.count;
    const MovementMath::Tracks tracks(item);
    Vector3 prev = tracks.at(index - 1);
    const Vector3 p0 = tracks.at(index);
    const Vector3 p1 = tracks.at(index + 1);
    Vector3 next = tracks.at(index + 2);
    // Kept because prev may be replaced next; in an object with one section both ends are
    // extrapolated, and the far end must not build on the already extrapolated point.
    const Vector3 clampedPrev = prev;
    if (index <= 0 && (item.moveFlags & EffectItemNumber::accelerate) == 0) {
        prev = {5.0 / 3.0 * p0.x - p1.x + 1.0 / 3.0 * next.x, 5.0 / 3.0 * p0.y - p1.y + 1.0 / 3.0 * next.y,
                5.0 / 3.0 * p0.z - p1.z + 1.0 / 3.0 * next.z};
    }
    if (index >= count - 1 && (item.moveFlags & EffectItemNumber::decelerate) == 0) {
        next = {5.0 / 3.0 * p1.x - p0.x + 1.0 / 3.0 * clampedPrev.x, 5.0 / 3.0 * p1.y - p0.y + 1.0 / 3.0 * clampedPrev.y,
                5.0 / 3.0 * p1.z - p0.z + 1.0 / 3.0 * clampedPrev.z};
    }

    const double n = time.length;
    const Edit::Object* object = place.object;
    const double u = index <= 0 ? n : MovementMath::sectionLength(object, index - 1, time.length);
    const double w = index >= count - 1 ? n : MovementMath::sectionLength(object, index + 1, time.length);
    const double t = time.time / n;
    // Near the start r grows by 2.25 / (n + u) per unit of time, and the section before ends at
    // the same rate, so speed does not jump at a joint. With equal lengths c1 is 0.375 and c2
    // 0.625, which maps t = 0.5 to r = 0.5.
    const double c1 = 0.75 * n / std::max(n + u, 1.0);
    const double c2 = 1.0 - 0.75 * n / std::max(n + w, 1.0);
    const double r = 3.0 * t * (1.0 - t) * (1.0 - t) * c1 + 3.0 * t * t * (1.0 - t) * c2 + t * t * t;

    const double a = MovementMath::length(prev, p0);
    const double s = MovementMath::length(p0, p1);
    const double b = MovementMath::length(p1, next);
    // The slope at p0 weights each side by the other side's distance, and the previous section
    // computes the same slope for its b2. The lower bound of 1e-4 avoids dividing by zero when
    // neighbouring points coincide.
    const double b1 = p0.x + (a * (p1.x - p0.x) + s * (p0.x - prev.x)) / std::max(s + a, 1e-4) / 3.0;
    const double b2 = p1.x - (s * (next.x - p1.x) + b * (p1.x - p0.x)) / std::max(b + s, 1e-4) / 3.0;
    return MovementMath::cubic(p0.x, b1, b2, p1.x, r);
}

}  // namespace Effect
