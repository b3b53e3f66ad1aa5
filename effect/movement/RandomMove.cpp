/*
 * Turns time into a wandering value between point 0 and point 1. Time is cut into intervals, each
 * interval border gets a pseudo-random target from a seed and its number, and a cubic joins
 * neighbouring targets. Nothing is stored between calls, so frames can be computed in any order.
 */
#include "effect/movement/RandomMove.h"

#include "core/MathCurve.h"
#include "core/SeededRandom.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/movement/MovementMath.h"
#include "project/Object.h"
#include "render/SectionTime.h"

#include <algorithm>
#include <cmath>

namespace Effect {

namespace {

// Interval in frames; a parameter that is not finite or does not fit 32 bits counts as 0.
std::int32_t intervalOf(const std::vector<double>& params)
{
    if (params.empty()) {
        return 1;
    }
    const double value = std::trunc(params[0]);
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) {
        return 1;
    }
    // A fraction is cut off first, so 0.5 becomes 0 and then 1, which keeps the later division off
    // zero.
    return std::max(static_cast<std::int32_t>(value), 1);
}

std::int32_t toKey(double value)
{
    return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

RandomMove::RandomMove() : MovementBase(L"ランダム移動", -1, -1, -1, 2, 1, 1, 0)
{
    defaultParams = {15.0};
}

double RandomMove::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                              const MovementPlace& place) const
{
    // Read without storing: render workers share the item.
    const std::int32_t interval = intervalOf(item.readMovementParams());
    // Time 20 with interval 15 gives key 1 and c of one third.
    const double x = time.time / interval;
    double whole = 0.0;
    const double c = std::modf(x, &whole);
    const std::int32_t e = toKey(whole);

    const std::uint32_t start = place.object ? static_cast<std::uint32_t>(place.object->frame.start) : 0u;
    // Instance, start frame and layer are folded in so that copies can move differently: instance
    // 1, start 2, layer 3 gives 66051.
    const std::uint32_t context = (((static_cast<std::uint32_t>(place.instanceIndex) << 8) ^ start) << 8) ^
                                  static_cast<std::uint32_t>(place.layer);
    const std::int32_t seed = static_cast<std::int32_t>(item.getRandomSeed() ^ context);

    const double lo = item.getPointValueDouble(0);
    const double span = item.getPointValueDouble(1) - lo;
    // The key is 64-bit so that adding 1 or 2 to a clamped e cannot overflow.
    const auto value = [&](std::int64_t key) {
        return lo + span * unit(seed, static_cast<std::int32_t>(key));
    };
    const double v0 = value(e);
    const double v1 = value(static_cast<std::int64_t>(e) + 1);
    // Each inner control also looks at the target beyond its end of the interval, which is why
    // four keys are read.
    const double b1 = System::Math::smoothControl(value(static_cast<std::int64_t>(e) - 1), v0, v1);
    const double b2 = System::Math::smoothControl(value(static_cast<std::int64_t>(e) + 2), v1, v0);
    return MovementMath::cubic(v0, b1, b2, v1, c);
}

bool RandomMove::canDrawPath(const EffectItemNumber&) const
{
    return false;
}

double RandomMove::unit(std::int32_t seed, std::int32_t key)
{
    return static_cast<double>(System::Math::randomUnit(System::Math::seededRandom(seed, key)));
}

}  // namespace Effect
