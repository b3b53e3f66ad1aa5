#include "effect/filter/RippleFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"anchorEvent", false}};
constexpr OperationTable kOperations{"Effect::RippleFilter", kRows, &MoveXYAnchorEffect::operationTable};

}  // namespace

RippleFilter::RippleFilter() : MoveXYAnchorEffect(L"波紋", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
    filterObject = true;
}

RippleFilter::~RippleFilter() = default;

std::shared_ptr<EffectBase> RippleFilter::create()
{
    return std::make_shared<RippleFilter>();
}

}  // namespace Effect
