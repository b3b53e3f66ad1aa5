#include "effect/script/ScriptInput.h"

namespace Effect {

namespace {

// The bodies come with the object effects.
constexpr OperationTable::Row kRows[] = {{"inputVideo", false}};
constexpr OperationTable kOperations{"Effect::ScriptInput", kRows, &ScriptEffect::operationTable};

}  // namespace

ScriptInput::ScriptInput(const std::wstring& name) : ScriptInput(std::make_shared<ScriptResource>(name))
{
}

ScriptInput::ScriptInput(std::shared_ptr<ScriptResource> shared)
    : ScriptEffectDropFile(std::move(shared), EffectKind::Input, EffectMedia::Video, L"カスタムオブジェクト")
{
    declareOperations(kOperations);
}

ScriptInput::~ScriptInput() = default;

std::shared_ptr<EffectBase> ScriptInput::create()
{
    return std::make_shared<ScriptInput>(resource);
}

}  // namespace Effect
