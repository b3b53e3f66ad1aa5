#include "effect/filter/ClipFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"anchorPass", false}, {"anchorEvent", false}};
constexpr OperationTable kOperations{"Effect::ClipFilter", kRows};

}  // namespace

ClipFilter::ClipFilter() : EffectBase(L"クリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    declareOperations(kOperations);
    filterObject = true;
}

ClipFilter::~ClipFilter() = default;

std::shared_ptr<EffectBase> ClipFilter::create()
{
    return std::make_shared<ClipFilter>();
}

}  // namespace Effect
