/*
 * Curve mode whose sections follow travelled distance, so it overrides the base's time-based
 * section index and positions along with the value.
 */
#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "補間移動(時間制御)": Curve through the points walked at constant speed.
class InterpolationSpeed : public MovementBase {
public:
    InterpolationSpeed();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
    std::int32_t getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const override;
    // The object is ignored: boundaries depend on the item's points alone.
    std::vector<double> getSectionPositions(const Edit::Object& object, const EffectItemNumber& item) const override;
};

}  // namespace Effect
