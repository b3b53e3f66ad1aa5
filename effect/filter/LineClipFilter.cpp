#include "effect/filter/LineClipFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", false}, {"anchorEvent", false}, {"clipLine", false}};
constexpr OperationTable kOperations{"Effect::LineClipFilter", kRows, &MoveXYAnchorEffect::operationTable};

}  // namespace

LineClipFilter::LineClipFilter()
    : MoveXYAnchorEffect(L"斜めクリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    declareOperations(kOperations);
    filterObject = true;
}

LineClipFilter::~LineClipFilter() = default;

std::shared_ptr<EffectBase> LineClipFilter::create()
{
    return std::make_shared<LineClipFilter>();
}

void LineClipFilter::clipLine(Media::ResourceBuffer&, float, std::int32_t, float, float, std::int32_t)
{
    kOperations.raise("clipLine");
}

}  // namespace Effect
