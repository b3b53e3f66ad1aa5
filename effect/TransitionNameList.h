#pragma once

#include "effect/item/EffectItemSelect.h"

namespace Effect {

// Least form of the names of the resource service's transition list: the
// built-in wipes, to which the service adds the images of %Transition%.
class TransitionNameList {
public:
    static EffectItemSelect::SharedList& get();
};

}  // namespace Effect
