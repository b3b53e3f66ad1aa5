#include "effect/filter/RasterFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::RasterFilter", kRows};

}  // namespace

RasterFilter::RasterFilter() : EffectBase(L"ラスター", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
    filterObject = true;
}

RasterFilter::~RasterFilter() = default;

std::shared_ptr<EffectBase> RasterFilter::create()
{
    return std::make_shared<RasterFilter>();
}

}  // namespace Effect
