#include "effect/filter/BokehFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
