#pragma once

#include <cstdint>
#include <vector>

namespace Edit {
class Object;
}

namespace Effect {

class EffectItemNumber;

// Arithmetic shared by the movement modes.
namespace MovementMath {

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Up to three tracks moved together: the item, then the partners of a linked
// group (the missing components read 0).
struct Tracks {
    const EffectItemNumber* items[3] = {nullptr, nullptr, nullptr};

    explicit Tracks(const EffectItemNumber& item);
    Vector3 at(std::int32_t index) const;
};

// Where a distance walk over section distances lands.
struct WalkResult {
    std::int32_t section = 0;
    double fraction = 0.0;
};

double cubic(double p0, double p1, double p2, double p3, double t);
double length(const Vector3& a, const Vector3& b);
// Straight line from y0 to y1 at t, eased in (acc) or out (dec) when asked.
double linearValue(double y0, double y1, double t, bool acc, bool dec);
// Length in frames of section k of the object; fallback outside the object.
std::int32_t sectionLength(const Edit::Object* object, std::int32_t section, std::int32_t fallback);
// Walks the share p of the summed distances.
WalkResult walk(const std::vector<double>& distances, double p);
// Running sums of all but the last distance over the total; empty for fewer than two.
std::vector<double> sectionPositions(const std::vector<double>& distances);

}  // namespace MovementMath

}  // namespace Effect
