#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// "フィルタオブジェクト": runs the filters after it over the frame and the sound mixed so far.
class FilterObject final : public EffectBase {
public:
    FilterObject();
    ~FilterObject() override;

    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    void anchorPass(Render::RenderVideoTargetObject& context, std::int32_t first, std::int32_t second) override;
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    void controlVideo(Render::RenderVideoTargetObject& context) override;
    void preInputAudio(Render::RenderAudioTargetObject& context) override;
    void controlAudio(Render::RenderAudioTargetObject& context) override;
    // Its filters are added to objects of their own; it never shows in a menu itself.
    void onRegister(EffectDefine& define) override;
    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
