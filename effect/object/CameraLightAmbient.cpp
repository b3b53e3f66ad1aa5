#include "effect/object/CameraLightAmbient.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
