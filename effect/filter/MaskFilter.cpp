#include "effect/filter/MaskFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"filterVideo", false}, {"usesReferenceScene", false}, {"getReferenceSceneTime", false},
    {"getReferenceSceneIndex", false}, {"acceptsFileExtension", false}, {"anchorEvent", false}
};
constexpr OperationTable kOperations{"Effect::MaskFilter", kRows, &MoveXYAnchorEffect::operationTable};

}  // namespace

MaskFilter::MaskFilter() : MoveXYAnchorEffect(L"マスク", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    declareOperations(kOperations);
    filterObject = true;
}

MaskFilter::~MaskFilter() = default;

std::shared_ptr<EffectBase> MaskFilter::create()
{
    return std::make_shared<MaskFilter>();
}

}  // namespace Effect
