#include "effect/filter/AudioMonoFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

AudioMonoFilter::AudioMonoFilter() : EffectBase(L"モノラル化", EffectKind::Filter, EffectMedia::Audio, L"音声効果")
{
    filterObject = true;
}

AudioMonoFilter::~AudioMonoFilter() = default;

std::shared_ptr<EffectBase> AudioMonoFilter::create()
{
    return std::make_shared<AudioMonoFilter>();
}

std::unique_ptr<Media::AudioBuffer> AudioMonoFilter::filterAudio(Render::RenderAudioTargetObject&,
                                                                 std::unique_ptr<Media::AudioBuffer>&&)
{
    notBuilt("Effect::AudioMonoFilter::filterAudio");
}

}  // namespace Effect
