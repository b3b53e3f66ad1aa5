#pragma once

#include "effect/script/ScriptEffectDropFile.h"

namespace Effect {

// The filter of the camera scripts (cam2, cam).
class CameraScript final : public ScriptEffectDropFile {
public:
    explicit CameraScript(const std::wstring& name);
    explicit CameraScript(std::shared_ptr<ScriptResource> shared);
    ~CameraScript() override;

    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
