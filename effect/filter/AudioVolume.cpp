#include "effect/filter/AudioVolume.h"

#include "effect/NotBuilt.h"

namespace Effect {

AudioVolume::AudioVolume() : EffectBase(L"音量調整", EffectKind::Filter, EffectMedia::Audio, L"音声効果")
{
    filterObject = true;
}

AudioVolume::~AudioVolume() = default;

std::shared_ptr<EffectBase> AudioVolume::create()
{
    return std::make_shared<AudioVolume>();
}

std::unique_ptr<Media::AudioBuffer> AudioVolume::filterAudio(Render::RenderAudioTargetObject&,
                                                             std::unique_ptr<Media::AudioBuffer>&&)
{
    notBuilt("Effect::AudioVolume::filterAudio");
}

}  // namespace Effect
