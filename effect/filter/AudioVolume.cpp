#include "effect/filter/AudioVolume.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterAudio", false}};
constexpr OperationTable kOperations{"Effect::AudioVolume", kRows};

}  // namespace

AudioVolume::AudioVolume() : EffectBase(L"音量調整", EffectKind::Filter, EffectMedia::Audio, L"音声効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

AudioVolume::~AudioVolume() = default;

std::shared_ptr<EffectBase> AudioVolume::create()
{
    return std::make_shared<AudioVolume>();
}

}  // namespace Effect
