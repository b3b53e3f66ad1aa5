#include "effect/filter/MonochromeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::MonochromeFilter", kRows};

}  // namespace

MonochromeFilter::MonochromeFilter() : EffectBase(L"単色化", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    declareOperations(kOperations);
    filterObject = true;
}

MonochromeFilter::~MonochromeFilter() = default;

std::shared_ptr<EffectBase> MonochromeFilter::create()
{
    return std::make_shared<MonochromeFilter>();
}

}  // namespace Effect
