#pragma once

namespace Effect {

// Shows a play position in seconds as the media's frame number and back.
class EffectItemTimeRangeConverter {
public:
    virtual ~EffectItemTimeRangeConverter() = default;
    virtual double toDisplayValue(double seconds) = 0;
    virtual double fromDisplayValue(double value) = 0;
};

}  // namespace Effect
