/*
 * Declares a filter that scales an object by one overall percentage and one per axis. The items
 * start at 100, which leaves the scale unchanged, and with a lower limit of 0 they can't mirror
 * the object.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "拡大率": scales the object.
class BasicScale final : public EffectBase {
public:
    BasicScale();
    ~BasicScale() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemNumber scale{items, L"拡大率", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber x{items, L"X", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber y{items, L"Y", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber z{items, L"Z", 100.0, 0.0, 10000.0, 0.001};
};

}  // namespace Effect
