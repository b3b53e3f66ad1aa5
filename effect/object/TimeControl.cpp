#include "effect/object/TimeControl.h"

#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/movement/MovementLookup.h"
#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", false}, {"preInputAudio", false}, {"getLayerRange", true}};
constexpr OperationTable kOperations{"Effect::TimeControl", kRows};

}  // namespace

TimeControl::TimeControl()
    : EffectBase(L"時間制御(オブジェクト)", EffectKind::Control, EffectMedia::VideoAudio, L"オブジェクト制御")
{
    declareOperations(kOperations);
    filterMedia = EffectMedia::None;
}

TimeControl::~TimeControl() = default;

EffectItemLayerRange& TimeControl::getLayerRange()
{
    return layerRange;
}

void TimeControl::onRegister(EffectDefine&)
{
    position.initMovement(MovementLookup::find(L"直線移動(時間制御)"));
    position.setValueCount(2);
    position.setValueAt(0.0, 0);
    position.setValueAt(100.0, 1);
}

std::shared_ptr<EffectBase> TimeControl::create()
{
    return std::make_shared<TimeControl>();
}

}  // namespace Effect
