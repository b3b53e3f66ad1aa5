#include "effect/filter/MosaicFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
