#include "effect/filter/DisplacementFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"filterVideo", false}, {"usesReferenceScene", false}, {"getReferenceSceneTime", false},
    {"getReferenceSceneIndex", false}, {"anchorEvent", false}, {"onEffectEvent", false},
    {"acceptsFileExtension", false}, {"updateItemVisibility", true}
};
constexpr OperationTable kOperations{"Effect::DisplacementFilter", kRows, &MoveXYAnchorEffect::operationTable};

}  // namespace

DisplacementFilter::DisplacementFilter()
    : MoveXYAnchorEffect(L"ディスプレイスメントマップ", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    declareOperations(kOperations);
    method.notifyChange = true;
    filterObject = true;
}

DisplacementFilter::~DisplacementFilter() = default;

std::shared_ptr<EffectBase> DisplacementFilter::create()
{
    return std::make_shared<DisplacementFilter>();
}

void DisplacementFilter::updateItemVisibility()
{
    moveX.createsRow = method.value == 0;
    moveY.createsRow = method.value == 0;
    scaleAmount.createsRow = method.value == 1;
    scaleAspect.createsRow = method.value == 1;
    rotateAmount.createsRow = method.value == 2;
}

const System::SelectList& DisplacementFilter::methodList()
{
    static const System::SelectList list{{0, L"移動変形"}, {1, L"拡大変形"}, {2, L"回転変形"}};
    return list;
}

}  // namespace Effect
