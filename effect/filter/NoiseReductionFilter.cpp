#include "effect/filter/NoiseReductionFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::NoiseReductionFilter", kRows};

}  // namespace

NoiseReductionFilter::NoiseReductionFilter()
    : EffectBase(L"ノイズ除去", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

NoiseReductionFilter::~NoiseReductionFilter() = default;

std::shared_ptr<EffectBase> NoiseReductionFilter::create()
{
    return std::make_shared<NoiseReductionFilter>();
}

}  // namespace Effect
