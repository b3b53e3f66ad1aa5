#include "effect/filter/QuakeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::QuakeFilter", kRows};

}  // namespace

QuakeFilter::QuakeFilter() : EffectBase(L"振動", EffectKind::Filter, EffectMedia::Video, L"アニメーション効果")
{
    declareOperations(kOperations);
}

QuakeFilter::~QuakeFilter() = default;

std::shared_ptr<EffectBase> QuakeFilter::create()
{
    return std::make_shared<QuakeFilter>();
}

}  // namespace Effect
