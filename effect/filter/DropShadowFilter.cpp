#include "effect/filter/DropShadowFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::DropShadowFilter", kRows};

}  // namespace

DropShadowFilter::DropShadowFilter() : EffectBase(L"ドロップシャドウ", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

DropShadowFilter::~DropShadowFilter() = default;

std::shared_ptr<EffectBase> DropShadowFilter::create()
{
    return std::make_shared<DropShadowFilter>();
}

}  // namespace Effect
