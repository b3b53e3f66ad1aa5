#include "effect/script/SceneChangeScript.h"

namespace Effect {

namespace {

// The bodies come with the object effects.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", false}, {"getOutputView", false}, {"controlVideo", false}};
constexpr OperationTable kOperations{"Effect::SceneChangeScript", kRows, &ScriptEffect::operationTable};

}  // namespace

SceneChangeScript::SceneChangeScript(const std::wstring& name) : SceneChangeScript(std::make_shared<ScriptResource>(name))
{
}

SceneChangeScript::SceneChangeScript(std::shared_ptr<ScriptResource> shared)
    : ScriptEffectDropFile(std::move(shared), EffectKind::Control, EffectMedia::Video, L"シーンチェンジ")
{
    declareOperations(kOperations);
    filterMedia = EffectMedia::None;
    filterObject = true;
    sceneChange = true;
}

SceneChangeScript::~SceneChangeScript() = default;

std::shared_ptr<EffectBase> SceneChangeScript::create()
{
    return std::make_shared<SceneChangeScript>(resource);
}

}  // namespace Effect
