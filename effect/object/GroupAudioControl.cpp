#include "effect/object/GroupAudioControl.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"controlAudio", false}, {"getLayerRange", true}};
constexpr OperationTable kOperations{"Effect::GroupAudioControl", kRows};

}  // namespace

GroupAudioControl::GroupAudioControl()
    : EffectBase(L"グループ制御(音声)", EffectKind::Control, EffectMedia::Audio, L"オブジェクト制御")
{
    declareOperations(kOperations);
}

GroupAudioControl::~GroupAudioControl() = default;

EffectItemLayerRange& GroupAudioControl::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> GroupAudioControl::create()
{
    return std::make_shared<GroupAudioControl>();
}

}  // namespace Effect
