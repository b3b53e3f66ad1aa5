#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "直線移動(時間制御)": Straight lines walked at constant speed along the whole path.
class LinearSpeed : public MovementBase {
public:
    LinearSpeed();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
    std::int32_t getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const override;
    std::vector<double> getSectionPositions(const Edit::Object& object, const EffectItemNumber& item) const override;
};

}  // namespace Effect
