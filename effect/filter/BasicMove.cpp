#include "effect/filter/BasicMove.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"anchorEvent", false}, {"createAnchors", false}};
constexpr OperationTable kOperations{"Effect::BasicMove", kRows};

}  // namespace

BasicMove::BasicMove() : AnchorEffectBase(L"座標", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicMove::~BasicMove() = default;

std::shared_ptr<EffectBase> BasicMove::create()
{
    return std::make_shared<BasicMove>();
}

}  // namespace Effect
