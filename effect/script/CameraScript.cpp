#include "effect/script/CameraScript.h"

#include <stdexcept>

#include "core/Log.h"
#include "effect/EffectHooks.h"
#include "media/ResourceBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", true}};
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

void CameraScript::preInputVideo(Render::RenderVideoTargetObject& context)
{
    try {
        const auto& run = effectHooks().runEffectScript;
        if (!run) {
            throw std::runtime_error("no script engine");
        }
        // The resource is shared, so a reload reaches every copy at its next run.
        const std::shared_ptr<ScriptResource> shared = resource;
        run(*this, context, nullptr, shared->text);
    } catch (const std::exception& e) {
        System::Log::warn("Effect::CameraScript::preInputVideo", "script exception: %s", e.what());
    }
}

std::shared_ptr<EffectBase> CameraScript::create()
{
    return std::make_shared<CameraScript>(resource);
}

}  // namespace Effect
