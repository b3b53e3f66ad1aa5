#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// "直前オブジェクト": the image of the object drawn just before.
class BeforeObjectLoad final : public EffectBase {
public:
    BeforeObjectLoad();
    ~BeforeObjectLoad() override;

    std::shared_ptr<EffectBase> create() override;
    // The image of the object drawn just before in the frame, taken out of its slot; none
    // when no object was drawn since the last control.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
};

}  // namespace Effect
