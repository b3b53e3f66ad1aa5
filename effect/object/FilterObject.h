#pragma once

#include "effect/EffectBase.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// "フィルタオブジェクト": runs the filters after it over the frame and the sound mixed so far.
class FilterObject final : public EffectBase, public OutputShaderEffect {
public:
    FilterObject();
    ~FilterObject() override;

    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    void preInputAudio(Render::RenderAudioTargetObject& context) override;
    void controlVideo(Render::RenderVideoTargetObject& context) override;
    void controlAudio(Render::RenderAudioTargetObject& context) override;
    void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second) override;
    // The whole frame 1:1; a script's piece keeps the offsets it was given.
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    // Its filters are added to objects of their own; it never shows in a menu itself.
    void onRegister(EffectDefine& define) override;
    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
