/*
 * Declares a video filter with one setting and no graphics resources of its own, as its result
 * goes into the context.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "透明度": makes the object more transparent.
class BasicAlpha final : public EffectBase {
public:
    BasicAlpha();
    ~BasicAlpha() override;

    std::shared_ptr<EffectBase> create() override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    // Percent taken away, not percent kept.
    EffectItemNumber alpha{items, L"透明度", 0.0, 0.0, 100.0, 0.01};
};

}  // namespace Effect
