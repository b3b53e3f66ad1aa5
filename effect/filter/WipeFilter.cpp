#include "effect/filter/WipeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
