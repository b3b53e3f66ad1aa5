#include "effect/filter/AngleClipFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"anchorEvent", false}, {"clipAngle", false}};
constexpr OperationTable kOperations{"Effect::AngleClipFilter", kRows, &MoveXYAnchorEffect::operationTable};

}  // namespace

AngleClipFilter::AngleClipFilter()
    : MoveXYAnchorEffect(L"扇クリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    declareOperations(kOperations);
    filterObject = true;
}

AngleClipFilter::~AngleClipFilter() = default;

std::shared_ptr<EffectBase> AngleClipFilter::create()
{
    return std::make_shared<AngleClipFilter>();
}

void AngleClipFilter::clipAngle(Media::ResourceBuffer&, float, float, float, float, std::int32_t, bool)
{
    kOperations.raise("clipAngle");
}

}  // namespace Effect
