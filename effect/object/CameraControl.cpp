#include "effect/object/CameraControl.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"anchorPass", false}, {"controlVideo", false}, {"anchorEvent", false}};
constexpr OperationTable kOperations{"Effect::CameraControl", kRows, &MoveEffect::operationTable};

}  // namespace

CameraControl::CameraControl() : MoveEffect(L"カメラ制御", EffectKind::Control, EffectMedia::Video, L"オブジェクト制御")
{
    declareOperations(kOperations);
    filterMedia = EffectMedia::Camera;
    positionGroup = &position;
}

CameraControl::~CameraControl() = default;

EffectItemLayerRange& CameraControl::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> CameraControl::create()
{
    return std::make_shared<CameraControl>();
}

}  // namespace Effect
