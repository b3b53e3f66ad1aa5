#include "effect/filter/BorderBlurFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::BorderBlurFilter", kRows};

}  // namespace

BorderBlurFilter::BorderBlurFilter() : EffectBase(L"境界ぼかし", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
}

BorderBlurFilter::~BorderBlurFilter() = default;

std::shared_ptr<EffectBase> BorderBlurFilter::create()
{
    return std::make_shared<BorderBlurFilter>();
}

}  // namespace Effect
