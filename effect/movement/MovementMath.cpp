/*
 * Supplies the arithmetic that the movement modes share. Tracks reads an item and its partners as
 * one vector, and length measures the gaps between such vectors. From a list of gaps, walk finds
 * the section and fraction for a share of the path, while sectionPositions gives the boundaries
 * between sections. The eased line is built on the same cubic that the curves use.
 */
#include "effect/movement/MovementMath.h"

#include "effect/item/EffectItemNumber.h"
#include "project/Object.h"

#include <cmath>

namespace Effect::MovementMath {

// Only pointers are kept, so the item and its partners must outlive this object.
Tracks::Tracks(const EffectItemNumber& item)
{
    items[0] = &item;
    if (item.isLinkedGroupOf(3)) {
        items[1] = &item.getGroupPartner(1);
        items[2] = &item.getGroupPartner(2);
    } else if (item.isLinkedGroupOf(2)) {
        items[1] = &item.getGroupPartner(1);
    }
}

Vector3 Tracks::at(std::int32_t index) const
{
    Vector3 value;
    value.x = items[0]->getPointValueDouble(index);
    if (items[1] != nullptr) {
        value.y = items[1]->getPointValueDouble(index);
    }
    if (items[2] != nullptr) {
        value.z = items[2]->getPointValueDouble(index);
    }
    return value;
}

// Cubic Bezier: p0 and p3 are met at t = 0 and 1, while p1 and p2 only pull.
double cubic(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1.0 - t;
    return p0 * u * u * u + 3.0 * p1 * t * u * u + 3.0 * p2 * t * t * u + p3 * t * t * t;
}

double length(const Vector3& a, const Vector3& b)
{
    // Track values are far from the range where the squares could overflow, which the
    // three-argument hypot guards against at several times the cost.
    const double x = b.x - a.x;
    const double y = b.y - a.y;
    const double z = b.z - a.z;
    return std::sqrt(x * x + y * y + z * z);
}

double linearValue(double y0, double y1, double t, bool acc, bool dec)
{
    if (!acc && !dec) {
        return y0 + (y1 - y0) * t;
    }
    // An end that is not eased gets the midpoint as its control. From 0 to 100 with acceleration
    // only, t = 0.5 gives 18.75 + 12.5 = 31.25.
    const double mid = (y0 + y1) * 0.5;
    return cubic(y0, acc ? y0 : mid, dec ? y1 : mid, y1, t);
}

std::int32_t sectionLength(const Edit::Object* object, std::int32_t section, std::int32_t fallback)
{
    if (object == nullptr || section < 0 || section >= object->frame.getSectionCount()) {
        return fallback;
    }
    return object->frame.getSectionLength(section);
}

// For distances 100 and 300 with p = 0.5, 200 is to be walked: 100 remains after the first
// section, giving section 1 and fraction 1/3. An exact boundary belongs to the end of the earlier
// section.
WalkResult walk(const std::vector<double>& distances, double p)
{
    WalkResult result;
    if (distances.size() <= 1) {
        result.fraction = p;
        return result;
    }
    double total = 0.0;
    for (const double d : distances) {
        total += d;
    }
    double a = total * p;
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (a <= distances[i]) {
            result.section = static_cast<std::int32_t>(i);
            result.fraction = distances[i] == 0.0 ? 0.0 : a / distances[i];
            return result;
        }
        a -= distances[i];
    }
    // Reached when p is above 1 or rounding leaves a rest; the fraction then runs past 1 along the
    // last section.
    const double last = distances.back();
    result.section = static_cast<std::int32_t>(distances.size()) - 1;
    result.fraction = last == 0.0 ? 1.0 : 1.0 + a / last;
    return result;
}

std::vector<double> sectionPositions(const std::vector<double>& distances)
{
    std::vector<double> positions;
    if (distances.size() < 2) {
        return positions;
    }
    double total = 0.0;
    for (const double d : distances) {
        total += d;
    }
    // Written as a negation so that a NaN total also ends here.
    if (!(total > 0.0)) {
        return positions;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < distances.size(); ++i) {
        sum += distances[i];
        positions.push_back(sum / total);
    }
    return positions;
}

}  // namespace Effect::MovementMath
