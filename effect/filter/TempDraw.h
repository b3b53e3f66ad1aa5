#pragma once

#include "effect/EffectBase.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// "オフスクリーン描画": draws the placed object into a frame-sized image, so later filters work in frame coordinates.
class TempDraw final : public EffectBase, public OutputShaderEffect {
public:
    TempDraw();
    ~TempDraw() override;

    std::shared_ptr<EffectBase> create() override;
    // Afterwards the placement is neutral and the output draws the image 1:1 over the frame; a
    // second one in the chain passes the image through.
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;
};

}  // namespace Effect
