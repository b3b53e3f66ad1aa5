#include "effect/filter/ColorFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ColorFilter", kRows};

}  // namespace

ColorFilter::ColorFilter() : EffectBase(L"色調補正", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
}

ColorFilter::~ColorFilter() = default;

std::shared_ptr<EffectBase> ColorFilter::create()
{
    return std::make_shared<ColorFilter>();
}

}  // namespace Effect
