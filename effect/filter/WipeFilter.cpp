#include "effect/filter/WipeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::WipeFilter", kRows};

}  // namespace

WipeFilter::WipeFilter() : EffectBase(L"ワイプ", EffectKind::Filter, EffectMedia::Video, L"切り替え効果")
{
    declareOperations(kOperations);
}

WipeFilter::~WipeFilter() = default;

std::shared_ptr<EffectBase> WipeFilter::create()
{
    return std::make_shared<WipeFilter>();
}

}  // namespace Effect
