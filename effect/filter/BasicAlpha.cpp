#include "effect/filter/BasicAlpha.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BasicAlpha", kRows};

}  // namespace

BasicAlpha::BasicAlpha() : EffectBase(L"透明度", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicAlpha::~BasicAlpha() = default;

std::shared_ptr<EffectBase> BasicAlpha::create()
{
    return std::make_shared<BasicAlpha>();
}

}  // namespace Effect
