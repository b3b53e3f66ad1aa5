#include "effect/filter/FadeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::FadeFilter", kRows};

}  // namespace

FadeFilter::FadeFilter() : EffectBase(L"フェード", EffectKind::Filter, EffectMedia::Video, L"切り替え効果")
{
    declareOperations(kOperations);
}

FadeFilter::~FadeFilter() = default;

std::shared_ptr<EffectBase> FadeFilter::create()
{
    return std::make_shared<FadeFilter>();
}

}  // namespace Effect
