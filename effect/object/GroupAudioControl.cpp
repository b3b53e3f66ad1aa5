#include "effect/object/GroupAudioControl.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"controlAudio", false}};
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
