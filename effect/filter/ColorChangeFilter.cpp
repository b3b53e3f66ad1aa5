#include "effect/filter/ColorChangeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
