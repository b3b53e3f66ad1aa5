#include "effect/object/GroupControl.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"controlVideo", false}, {"getLayerRange", true}};
constexpr OperationTable kOperations{"Effect::GroupControl", kRows, &MoveEffect::operationTable};

}  // namespace

GroupControl::GroupControl() : MoveEffect(L"グループ制御", EffectKind::Control, EffectMedia::Video, L"オブジェクト制御")
{
    declareOperations(kOperations);
    positionGroup = &position;
    sizeItem = &zoom;
    rotationItem = &rotationZ;
}

GroupControl::~GroupControl() = default;

EffectItemLayerRange& GroupControl::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> GroupControl::create()
{
    return std::make_shared<GroupControl>();
}

}  // namespace Effect
