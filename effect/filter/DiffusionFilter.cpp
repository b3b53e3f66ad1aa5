#include "effect/filter/DiffusionFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::DiffusionFilter", kRows};

}  // namespace

DiffusionFilter::DiffusionFilter() : EffectBase(L"拡散光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

DiffusionFilter::~DiffusionFilter() = default;

std::shared_ptr<EffectBase> DiffusionFilter::create()
{
    return std::make_shared<DiffusionFilter>();
}

}  // namespace Effect
