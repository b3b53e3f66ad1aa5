/*
 * Creates a number item under the time range type code, passing default, range and step on
 * unchanged; the converter stays null until set.
 */
#include "effect/item/EffectItemTimeRangeNumber.h"

namespace Effect {

EffectItemTimeRangeNumber::EffectItemTimeRangeNumber(std::vector<EffectItem*>& owner, const std::wstring& name,
                                                     double defaultValue, double minimum, double maximum,
                                                     double step)
    : EffectItemNumber(owner, name, defaultValue, minimum, maximum, step, EffectItemType::TimeRangeNumber)
{
}

}  // namespace Effect
