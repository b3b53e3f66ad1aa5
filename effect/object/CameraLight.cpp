#include "effect/object/CameraLight.h"

#include "effect/NotBuilt.h"

namespace Effect {

CameraLight::CameraLight() : EffectBase(L"並行光源(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
    shadow.notifyChange = true;
}

CameraLight::~CameraLight() = default;

void CameraLight::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::CameraLight::preInputVideo");
}

bool CameraLight::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::CameraLight::onEffectEvent");
}

void CameraLight::updateItemVisibility()
{
    shadowRange.hasRow = shadow.value;
}

std::shared_ptr<EffectBase> CameraLight::create()
{
    return std::make_shared<CameraLight>();
}

}  // namespace Effect
