#include "effect/filter/AudioVolume.h"

#include "effect/OperationTable.h"
#include "effect/object/OutputAudioEffect.h"
#include "media/AudioBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterAudio", true}};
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

std::unique_ptr<Media::AudioBuffer> AudioVolume::filterAudio(Render::RenderAudioTargetObject& context,
                                                             std::unique_ptr<Media::AudioBuffer>&& block)
{
    // The same rule as an output's own "音量" and "左右"; the mixer multiplies the gains in.
    OutputAudioEffect::applyVolume(context, volume, pan);
    return std::move(block);
}

}  // namespace Effect
