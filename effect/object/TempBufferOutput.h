#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// "仮想バッファ出力": puts the object's picture into the render's "tempbuffer" instead of the frame.
class TempBufferOutput final : public EffectBase {
public:
    TempBufferOutput();
    ~TempBufferOutput() override;

    std::shared_ptr<EffectBase> create() override;
    // Replaces "tempbuffer" of the render's temporary images by the picture; the frame stays.
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer& target,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override;
    // The picture lies 1:1 in the buffer: no move, turn or scale, fully opaque.
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
};

}  // namespace Effect
