#pragma once

#include "effect/item/EffectItemText.h"
#include "effect/script/ScriptEffect.h"

namespace Effect {

// "スクリプト制御": runs the script typed into its text item, each run in a
// fresh restricted Lua state.
class ScriptEdit final : public ScriptEffect {
public:
    ScriptEdit();
    ~ScriptEdit() override;

    std::shared_ptr<EffectBase> create() override;
    void createResource() override;
    void shareResource(EffectBase& prototype) override;
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override;

    EffectItemText script{items, L"スクリプト", L""};
};

}  // namespace Effect
