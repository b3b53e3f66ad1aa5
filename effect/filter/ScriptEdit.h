#pragma once

#include "effect/item/EffectItemText.h"
#include "effect/script/ScriptEffect.h"

namespace Effect {

// "スクリプト制御": runs the script typed into its text item.
class ScriptEdit final : public ScriptEffect {
public:
    ScriptEdit();
    ~ScriptEdit() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemText script{items, L"スクリプト", L""};
};

}  // namespace Effect
