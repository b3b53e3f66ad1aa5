#include "effect/object/CameraLightBloom.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"controlVideo", false}};
constexpr OperationTable kOperations{"Effect::CameraLightBloom", kRows};

}  // namespace

CameraLightBloom::CameraLightBloom()
    : EffectBase(L"ライトブルーム(カメラ制御)", EffectKind::Filter, EffectMedia::Camera, L"カメラ制御")
{
    declareOperations(kOperations);
}

CameraLightBloom::~CameraLightBloom() = default;

std::shared_ptr<EffectBase> CameraLightBloom::create()
{
    return std::make_shared<CameraLightBloom>();
}

}  // namespace Effect
