#include "effect/filter/NoiseReductionFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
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
