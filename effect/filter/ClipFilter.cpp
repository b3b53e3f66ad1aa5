#include "effect/filter/ClipFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"anchorPass", false}, {"filterVideo", false}, {"anchorEvent", false}};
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
