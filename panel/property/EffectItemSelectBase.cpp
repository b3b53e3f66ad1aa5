#include "panel/property/EffectItemSelectBase.h"

#include <iterator>

#include "core/SelectList.h"

namespace Component {

std::optional<std::int32_t> wheelStepValue(const System::SelectList& list, std::int32_t current, std::int32_t delta)
{
    const auto& names = list.getNames();
    if (names.empty()) {
        return std::nullopt;
    }
    std::int32_t next;
    const auto found = names.find(current);
    if (found == names.end()) {
        next = names.begin()->first;
    } else if (delta < 0) {
        const auto after = std::next(found);
        if (after == names.end()) {
            return std::nullopt;
        }
        next = after->first;
    } else if (delta > 0) {
        if (found == names.begin()) {
            return std::nullopt;
        }
        next = std::prev(found)->first;
    } else {
        return std::nullopt;
    }
    if (next == current) {
        return std::nullopt;
    }
    return next;
}

}  // namespace Component
