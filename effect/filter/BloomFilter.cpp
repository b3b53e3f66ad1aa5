#include "effect/filter/BloomFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BloomFilter", kRows};

}  // namespace

BloomFilter::BloomFilter() : EffectBase(L"発光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

BloomFilter::~BloomFilter() = default;

std::shared_ptr<EffectBase> BloomFilter::create()
{
    return std::make_shared<BloomFilter>();
}

}  // namespace Effect
