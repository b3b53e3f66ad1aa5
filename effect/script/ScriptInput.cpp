#include "effect/script/ScriptInput.h"

namespace Effect {

ScriptInput::ScriptInput(const std::wstring& name) : ScriptInput(std::make_shared<ScriptResource>(name))
{
}

ScriptInput::ScriptInput(std::shared_ptr<ScriptResource> shared)
    : ScriptEffectDropFile(std::move(shared), EffectKind::Input, EffectMedia::Video, L"カスタムオブジェクト")
{
}

ScriptInput::~ScriptInput() = default;

std::shared_ptr<EffectBase> ScriptInput::create()
{
    return std::make_shared<ScriptInput>(resource);
}

}  // namespace Effect
