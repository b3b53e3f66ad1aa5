#include "effect/filter/ColorChangeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::ColorChangeFilter", kRows};

}  // namespace

ColorChangeFilter::ColorChangeFilter() : EffectBase(L"特定色域変換", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
}

ColorChangeFilter::~ColorChangeFilter() = default;

std::shared_ptr<EffectBase> ColorChangeFilter::create()
{
    return std::make_shared<ColorChangeFilter>();
}

}  // namespace Effect
