#pragma once

#include "effect/script/ScriptEffectDropFile.h"

namespace Effect {

// The control of the scene-change scripts (scn2, scn).
class SceneChangeScript final : public ScriptEffectDropFile {
public:
    explicit SceneChangeScript(const std::wstring& name);
    explicit SceneChangeScript(std::shared_ptr<ScriptResource> shared);
    ~SceneChangeScript() override;

    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
