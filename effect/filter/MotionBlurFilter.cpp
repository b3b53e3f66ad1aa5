#include "effect/filter/MotionBlurFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", false}, {"filterVideo", false}};
constexpr OperationTable kOperations{"Effect::MotionBlurFilter", kRows};

}  // namespace

MotionBlurFilter::MotionBlurFilter()
    : EffectBase(L"モーションブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

MotionBlurFilter::~MotionBlurFilter() = default;

std::shared_ptr<EffectBase> MotionBlurFilter::create()
{
    return std::make_shared<MotionBlurFilter>();
}

}  // namespace Effect
