#include "effect/object/CameraLightAmbient.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", false}};
constexpr OperationTable kOperations{"Effect::CameraLightAmbient", kRows};

}  // namespace

CameraLightAmbient::CameraLightAmbient()
    : EffectBase(L"環境光(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
    declareOperations(kOperations);
}

CameraLightAmbient::~CameraLightAmbient() = default;

std::shared_ptr<EffectBase> CameraLightAmbient::create()
{
    return std::make_shared<CameraLightAmbient>();
}

}  // namespace Effect
