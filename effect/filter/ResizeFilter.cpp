#include "effect/filter/ResizeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ResizeFilter", kRows};

}  // namespace

ResizeFilter::ResizeFilter() : EffectBase(L"リサイズ", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
}

ResizeFilter::~ResizeFilter() = default;

std::shared_ptr<EffectBase> ResizeFilter::create()
{
    return std::make_shared<ResizeFilter>();
}

}  // namespace Effect
