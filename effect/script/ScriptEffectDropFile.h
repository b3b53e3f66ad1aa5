#pragma once

#include <string>
#include <vector>

#include "effect/script/ScriptEffect.h"

namespace Effect {

// The script kinds made from files: a dropped file goes into the first file item.
class ScriptEffectDropFile : public ScriptEffect {
public:
    bool onEffectEvent(EffectEvent& event) override;
    bool acceptsFileExtension(EffectEvent& event, const std::vector<std::wstring>& paths) override;
    // The first file row and the first folder row show their path on hover.
    void setupEffectSetting(Component::EffectSetting& block) override;

protected:
    using ScriptEffect::ScriptEffect;
};

}  // namespace Effect
