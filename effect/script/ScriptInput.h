#pragma once

#include "effect/script/ScriptEffectDropFile.h"

namespace Effect {

// The input of the custom-object scripts (obj2, obj).
class ScriptInput final : public ScriptEffectDropFile {
public:
    explicit ScriptInput(const std::wstring& name);
    explicit ScriptInput(std::shared_ptr<ScriptResource> shared);
    ~ScriptInput() override;

    std::shared_ptr<EffectBase> create() override;
    // The image the script made becomes the object's; a failing script gives none.
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject& context) override;
};

}  // namespace Effect
