#include "effect/script/ScriptFilter.h"

namespace Effect {

ScriptFilter::ScriptFilter(const std::wstring& name) : ScriptFilter(std::make_shared<ScriptResource>(name))
{
}

ScriptFilter::ScriptFilter(std::shared_ptr<ScriptResource> shared)
    : ScriptEffect(std::move(shared), EffectKind::Filter, EffectMedia::Video, L"アニメーション効果")
{
}

ScriptFilter::~ScriptFilter() = default;

std::shared_ptr<EffectBase> ScriptFilter::create()
{
    return std::make_shared<ScriptFilter>(resource);
}

}  // namespace Effect
