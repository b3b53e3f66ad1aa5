#include "effect/filter/BasicScale.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BasicScale", kRows};

}  // namespace

BasicScale::BasicScale() : EffectBase(L"拡大率", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicScale::~BasicScale() = default;

std::shared_ptr<EffectBase> BasicScale::create()
{
    return std::make_shared<BasicScale>();
}

}  // namespace Effect
