#include "effect/object/CameraLightAmbient.h"

#include "effect/NotBuilt.h"

namespace Effect {

CameraLightAmbient::CameraLightAmbient()
    : EffectBase(L"環境光(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
}

CameraLightAmbient::~CameraLightAmbient() = default;

void CameraLightAmbient::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::CameraLightAmbient::preInputVideo");
}

std::shared_ptr<EffectBase> CameraLightAmbient::create()
{
    return std::make_shared<CameraLightAmbient>();
}

}  // namespace Effect
