#pragma once

#include <array>
#include <vector>

#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"

namespace Render {
class RenderVideoTargetObject;
}

namespace Effect {

// A number track of layer numbers (code 1; 1-based, 0 none): at every point it
// takes the position of the object on that layer, and between points it moves
// from position to position with the track's own movement mode.
class EffectItemLayerObject : public EffectItemNumber {
public:
    EffectItemLayerObject(std::vector<EffectItem*>& owner, const std::wstring& name, double defaultValue,
                          double minimum, double maximum, double step);
    ~EffectItemLayerObject() override;

    // The position (x, y, z) at the context's time; a point whose layer holds no
    // shown, enabled video input takes the defaults. Writes the scratch tracks, so
    // one instance is evaluated by one render at a time.
    std::array<float, 3> getTargetPosition(const Render::RenderVideoTargetObject& context, float defaultX,
                                           float defaultY, float defaultZ);

    // A private owner list: the scratch tracks are no parameters of the effect,
    // so they are never written or shown.
    std::vector<EffectItem*> scratchItems;
    EffectItemNumber scratchX{scratchItems, L"X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber scratchY{scratchItems, L"Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber scratchZ{scratchItems, L"Z", 0.0, -100000.0, 100000.0, 0.01};
    // Linked, so that vector movements move the three together.
    EffectItemNumberGroup scratchGroup{scratchItems, L"Group", {&scratchX, &scratchY, &scratchZ}};
};

}  // namespace Effect
