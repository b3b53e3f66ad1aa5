#include "effect/object/CameraControl.h"

#include "effect/NotBuilt.h"

namespace Effect {

CameraControl::CameraControl() : MoveEffect(L"カメラ制御", EffectKind::Control, EffectMedia::Video, L"オブジェクト制御")
{
    filterMedia = EffectMedia::Camera;
    positionGroup = &position;
}

CameraControl::~CameraControl() = default;

void CameraControl::anchorPass(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    notBuilt("Effect::CameraControl::anchorPass");
}

void CameraControl::controlVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::CameraControl::controlVideo");
}

EffectItemLayerRange& CameraControl::getLayerRange()
{
    return layerRange;
}

bool CameraControl::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::CameraControl::anchorEvent");
}

std::shared_ptr<EffectBase> CameraControl::create()
{
    return std::make_shared<CameraControl>();
}

}  // namespace Effect
