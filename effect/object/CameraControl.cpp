#include "effect/object/CameraControl.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"anchorPass", false}, {"controlVideo", false}, {"getLayerRange", true}, {"anchorEvent", false}
};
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
