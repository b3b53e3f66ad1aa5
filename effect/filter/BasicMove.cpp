#include "effect/filter/BasicMove.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"createAnchors", false}, {"anchorEvent", false}};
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
