#include "effect/filter/BokehFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BokehFilter", kRows};

}  // namespace

BokehFilter::BokehFilter() : EffectBase(L"レンズブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

BokehFilter::~BokehFilter() = default;

std::shared_ptr<EffectBase> BokehFilter::create()
{
    return std::make_shared<BokehFilter>();
}

}  // namespace Effect
