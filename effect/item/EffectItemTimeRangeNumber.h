#pragma once

#include "effect/item/EffectItemNumber.h"

namespace Effect {

class EffectItemTimeRangeConverter;

// The play position of the media inputs (code 2), in seconds; the owner effect
// sets the converter through which the property panel may show it as a frame.
class EffectItemTimeRangeNumber : public EffectItemNumber {
public:
    EffectItemTimeRangeNumber(std::vector<EffectItem*>& owner, const std::wstring& name, double defaultValue,
                              double minimum, double maximum, double step);

    EffectItemTimeRangeConverter* converter = nullptr;
};

}  // namespace Effect
