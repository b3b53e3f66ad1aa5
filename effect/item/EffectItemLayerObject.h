#pragma once

#include "effect/item/EffectItemNumber.h"

namespace Effect {

// Least form of the layer-reference track (code 1): a number track of layer
// numbers (1-based, 0 none). Resolving the objects' positions comes with the camera.
class EffectItemLayerObject : public EffectItemNumber {
public:
    EffectItemLayerObject(std::vector<EffectItem*>& owner, const std::wstring& name, double defaultValue,
                          double minimum, double maximum, double step);
};

}  // namespace Effect
