#include "effect/object/CameraLight.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", false}, {"onEffectEvent", false}};
constexpr OperationTable kOperations{"Effect::CameraLight", kRows};

}  // namespace

CameraLight::CameraLight() : EffectBase(L"並行光源(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
    declareOperations(kOperations);
    shadow.notifyChange = true;
}

CameraLight::~CameraLight() = default;

void CameraLight::updateItemVisibility()
{
    shadowRange.hasRow = shadow.value;
}

std::shared_ptr<EffectBase> CameraLight::create()
{
    return std::make_shared<CameraLight>();
}

}  // namespace Effect
