#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"

namespace Effect {

// "フレームバッファ": what has been drawn into the frame so far, as the object's image.
class FrameLoad final : public EffectBase {
public:
    FrameLoad();
    ~FrameLoad() override;

    std::shared_ptr<EffectBase> create() override;
    // A copy of the frame drawn so far; "フレームバッファをクリア" then empties the frame.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;

    EffectItemCheck keepAlpha{items, L"アルファチャンネルを維持", true, true};
    EffectItemCheck clearFrame{items, L"フレームバッファをクリア", false, true};
};

}  // namespace Effect
