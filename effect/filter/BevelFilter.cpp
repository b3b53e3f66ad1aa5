#include "effect/filter/BevelFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BevelFilter", kRows};

}  // namespace

BevelFilter::BevelFilter() : EffectBase(L"凸エッジ", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

BevelFilter::~BevelFilter() = default;

std::shared_ptr<EffectBase> BevelFilter::create()
{
    return std::make_shared<BevelFilter>();
}

}  // namespace Effect
