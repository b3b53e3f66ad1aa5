#include "effect/filter/PolarFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::PolarFilter", kRows};

}  // namespace

PolarFilter::PolarFilter() : EffectBase(L"極座標変換", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
}

PolarFilter::~PolarFilter() = default;

std::shared_ptr<EffectBase> PolarFilter::create()
{
    return std::make_shared<PolarFilter>();
}

}  // namespace Effect
