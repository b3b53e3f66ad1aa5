#include "effect/filter/AudioFadeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

AudioFadeFilter::AudioFadeFilter() : EffectBase(L"音量フェード", EffectKind::Filter, EffectMedia::Audio, L"音声効果")
{
    filterObject = true;
}

AudioFadeFilter::~AudioFadeFilter() = default;

std::shared_ptr<EffectBase> AudioFadeFilter::create()
{
    return std::make_shared<AudioFadeFilter>();
}

std::unique_ptr<Media::AudioBuffer> AudioFadeFilter::filterAudio(Render::RenderAudioTargetObject&,
                                                                 std::unique_ptr<Media::AudioBuffer>&&)
{
    notBuilt("Effect::AudioFadeFilter::filterAudio");
}

}  // namespace Effect
