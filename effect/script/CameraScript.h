#pragma once

#include "effect/script/ScriptEffectDropFile.h"

namespace Effect {

// The filter of the camera scripts (cam2, cam).
class CameraScript final : public ScriptEffectDropFile {
public:
    explicit CameraScript(const std::wstring& name);
    explicit CameraScript(std::shared_ptr<ScriptResource> shared);
    ~CameraScript() override;

    // Runs the script in the camera's set-up, where it may change the camera ("camera_param");
    // a failing script is logged and the frame goes on.
    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
