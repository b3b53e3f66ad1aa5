/*
 * Declares a video filter with one angle setting for each axis and no graphics resources of its
 * own.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "回転": turns the object about its three axes.
class BasicAngle final : public EffectBase {
public:
    BasicAngle();
    ~BasicAngle() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // X, Y and Z go to rotation elements 0, 1 and 2; 0 leaves an element as it was.
    EffectItemNumber x{items, L"X", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber z{items, L"Z", 0.0, -3600.0, 3600.0, 0.01};
};

}  // namespace Effect
