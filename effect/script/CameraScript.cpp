#include "effect/script/CameraScript.h"

namespace Effect {

CameraScript::CameraScript(const std::wstring& name) : CameraScript(std::make_shared<ScriptResource>(name))
{
}

CameraScript::CameraScript(std::shared_ptr<ScriptResource> shared)
    : ScriptEffectDropFile(std::move(shared), EffectKind::Filter, EffectMedia::Camera, L"カメラ効果")
{
}

CameraScript::~CameraScript() = default;

std::shared_ptr<EffectBase> CameraScript::create()
{
    return std::make_shared<CameraScript>(resource);
}

}  // namespace Effect
