#include "effect/filter/BasicExpand.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BasicExpand", kRows};

}  // namespace

BasicExpand::BasicExpand() : EffectBase(L"領域拡張", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicExpand::~BasicExpand() = default;

std::shared_ptr<EffectBase> BasicExpand::create()
{
    return std::make_shared<BasicExpand>();
}

}  // namespace Effect
