#include "effect/script/CameraScript.h"

namespace Effect {

namespace {

// The bodies come with the object effects.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", false}};
constexpr OperationTable kOperations{"Effect::CameraScript", kRows, &ScriptEffect::operationTable};

}  // namespace

CameraScript::CameraScript(const std::wstring& name) : CameraScript(std::make_shared<ScriptResource>(name))
{
}

CameraScript::CameraScript(std::shared_ptr<ScriptResource> shared)
    : ScriptEffectDropFile(std::move(shared), EffectKind::Filter, EffectMedia::Camera, L"カメラ効果")
{
    declareOperations(kOperations);
}

CameraScript::~CameraScript() = default;

std::shared_ptr<EffectBase> CameraScript::create()
{
    return std::make_shared<CameraScript>(resource);
}

}  // namespace Effect
