#include "effect/filter/ColorKeyFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ColorKeyFilter", kRows};

}  // namespace

ColorKeyFilter::ColorKeyFilter() : EffectBase(L"カラーキー", EffectKind::Filter, EffectMedia::Video, L"抽出")
{
    declareOperations(kOperations);
}

ColorKeyFilter::~ColorKeyFilter() = default;

std::shared_ptr<EffectBase> ColorKeyFilter::create()
{
    return std::make_shared<ColorKeyFilter>();
}

}  // namespace Effect
