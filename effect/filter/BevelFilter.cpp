#include "effect/filter/BevelFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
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
