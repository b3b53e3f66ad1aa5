#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect/movement/MovementPlace.h"

namespace Edit {
class Object;
}
namespace Render {
class RenderVideoTargetObject;
struct SectionTime;
}  // namespace Render

namespace Effect {

class EffectItemNumber;

// How a number track passes from point to point. One shared, stateless object
// per mode; everything it reads comes from the item, the record and the place.
class MovementBase {
public:
    MovementBase(const wchar_t* name, std::int32_t pointCount, std::int32_t accelerateOption,
                 std::int32_t decelerateOption, std::int32_t wholeObjectOption, std::uint8_t anchorEditAnyFrame,
                 std::uint8_t listed, std::uint8_t usesTimeCurve);
    virtual ~MovementBase();
    MovementBase(const MovementBase&) = delete;
    MovementBase& operator=(const MovementBase&) = delete;

    // Renders call this; their context gives the place.
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const Render::RenderVideoTargetObject& view) const;
    // Each mode's own value. Edits call it directly: they have no render context.
    virtual double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                              const MovementPlace& place) const;
    // -1: the section is the time section.
    virtual std::int32_t getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const;
    // Inner section boundaries along the object, in 0..1.
    virtual std::vector<double> getSectionPositions(const Edit::Object& object, const EffectItemNumber& item) const;
    // Whether value edits touch point index.
    virtual bool isPointUsed(const EffectItemNumber& item, std::int32_t index) const;
    virtual bool canDrawPath(const EffectItemNumber& item) const;

    const wchar_t* name;
    // 0 or more fixes the point count; -1 follows the object's sections.
    std::int32_t pointCount;
    std::vector<double> defaultCurve;
    std::vector<double> defaultParams;
    std::vector<std::wstring> paramNames;
    // -1 not offered, 0 offered and off, 1 offered and on.
    std::int32_t accelerateOption;
    std::int32_t decelerateOption;
    // As above, and 2: always on and not offered.
    std::int32_t wholeObjectOption;
    std::uint8_t anchorEditAnyFrame;
    std::uint8_t listed;
    std::uint8_t usesTimeCurve;
};

}  // namespace Effect
