#include "effect/object/CameraLightBloom.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
