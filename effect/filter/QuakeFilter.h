/*
 * Declares a filter that shakes an object by moving its placement along a wave over the object's
 * own time.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "振動": shakes the object.
class QuakeFilter final : public EffectBase {
public:
    QuakeFilter();
    ~QuakeFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // Adds the shake to the placement offsets; the picture passes unchanged.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber x{items, L"X", 10.0, -500.0, 500.0, 1.0};
    EffectItemNumber y{items, L"Y", 10.0, -500.0, 500.0, 1.0};
    EffectItemNumber z{items, L"Z", 0.0, -500.0, 500.0, 1.0};
    // In frames, rounded to a whole number.
    EffectItemNumber period{items, L"周期", 1.0, 1.0, 100.0, 1.0};
    // Gives each axis its own random factor, which changes from one period to the next.
    EffectItemCheck randomStrength{items, L"ランダムに強さを変える", true, true};
    // Adds ever faster, weaker waves: a period of 8 also brings in 4, 2 and 1.
    EffectItemCheck complex{items, L"複雑に振動", false, true};
};

}  // namespace Effect
