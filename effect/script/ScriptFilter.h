#pragma once

#include "effect/script/ScriptEffect.h"

namespace Effect {

// The filter of the animation scripts (anm2, anm).
class ScriptFilter final : public ScriptEffect {
public:
    explicit ScriptFilter(const std::wstring& name);
    explicit ScriptFilter(std::shared_ptr<ScriptResource> shared);
    ~ScriptFilter() override;

    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
