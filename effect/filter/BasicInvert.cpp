#include "effect/filter/BasicInvert.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BasicInvert", kRows};

}  // namespace

BasicInvert::BasicInvert() : EffectBase(L"反転", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

BasicInvert::~BasicInvert() = default;

std::shared_ptr<EffectBase> BasicInvert::create()
{
    return std::make_shared<BasicInvert>();
}

}  // namespace Effect
