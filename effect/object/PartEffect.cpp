#include "effect/object/PartEffect.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
