#pragma once

#include "effect/item/EffectItemSelect.h"

namespace Effect {

// Least form of the figure names of the resource service's figure list: a
// value/name list that lives as long as the process.
class FigureNameList {
public:
    static EffectItemSelect::SharedList& get();
};

}  // namespace Effect
