#include "effect/object/CameraLightBloom.h"

#include "effect/NotBuilt.h"

namespace Effect {

CameraLightBloom::CameraLightBloom()
    : EffectBase(L"ライトブルーム(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
}

CameraLightBloom::~CameraLightBloom() = default;

void CameraLightBloom::controlVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::CameraLightBloom::controlVideo");
}

std::shared_ptr<EffectBase> CameraLightBloom::create()
{
    return std::make_shared<CameraLightBloom>();
}

}  // namespace Effect
