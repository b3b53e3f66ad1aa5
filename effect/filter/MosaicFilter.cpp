#include "effect/filter/MosaicFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::MosaicFilter", kRows};

}  // namespace

MosaicFilter::MosaicFilter() : EffectBase(L"モザイク", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

MosaicFilter::~MosaicFilter() = default;

std::shared_ptr<EffectBase> MosaicFilter::create()
{
    return std::make_shared<MosaicFilter>();
}

}  // namespace Effect
