#include "effect/object/CameraLight.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"onEffectEvent", false}, {"updateItemVisibility", true}
};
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
