#include "effect/filter/ScriptEdit.h"

#include "effect/NotBuilt.h"

namespace Effect {

ScriptEdit::ScriptEdit()
    : ScriptEffect(L"スクリプト制御", EffectKind::Filter, EffectMedia::Video, L"アニメーション効果")
{
}

ScriptEdit::~ScriptEdit() = default;

std::shared_ptr<EffectBase> ScriptEdit::create()
{
    return std::make_shared<ScriptEdit>();
}

std::unique_ptr<Media::ResourceBuffer> ScriptEdit::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ScriptEdit::filterVideo");
}

}  // namespace Effect
