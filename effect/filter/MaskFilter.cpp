#include "effect/filter/MaskFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"filterVideo", false}, {"usesReferenceScene", false}, {"getReferenceSceneTime", false},
    {"getReferenceSceneIndex", false}, {"anchorEvent", false}, {"acceptsFileExtension", false}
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
