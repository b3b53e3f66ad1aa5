#include "effect/filter/BorderBlurFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
