#include "effect/object/PartEffect.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", false}, {"getOutputView", false}, {"controlVideo", false}, {"acceptsFileExtension", false},
    {"createAnchors", false}
};
constexpr OperationTable kOperations{"Effect::PartEffect", kRows, &MoveXYAnchorEffect::operationTable};

}  // namespace

PartEffect::PartEffect() : MoveXYAnchorEffect(L"部分フィルタ", EffectKind::Control, EffectMedia::Video, L"画面効果")
{
    declareOperations(kOperations);
    sceneChange = true;
}

PartEffect::~PartEffect() = default;

std::shared_ptr<EffectBase> PartEffect::create()
{
    return std::make_shared<PartEffect>();
}

}  // namespace Effect
