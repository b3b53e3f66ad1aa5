#pragma once

#include "effect/object/OutputShaderEffect.h"
#include "effect/script/ScriptEffectDropFile.h"

namespace Effect {

// The control of the scene-change scripts (scn2, scn): the script draws the earlier
// picture into the frame through the drawing part.
class SceneChangeScript final : public ScriptEffectDropFile, public OutputShaderEffect {
public:
    explicit SceneChangeScript(const std::wstring& name);
    explicit SceneChangeScript(std::shared_ptr<ScriptResource> shared);
    ~SceneChangeScript() override;

    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override;
    void controlVideo(Render::RenderVideoTargetObject& context) override;
    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
