#include "effect/filter/AudioVolume.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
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
