#include "effect/object/AudioOutput.h"

#include "effect/NotBuilt.h"

namespace Effect {

AudioOutput::AudioOutput() : EffectBase(L"音声再生", EffectKind::Output, EffectMedia::Audio) {}

AudioOutput::~AudioOutput() = default;

void AudioOutput::outputAudio(Render::RenderAudioTargetObject&, Media::AudioBuffer&,
                              std::unique_ptr<Media::AudioBuffer>&&)
{
    notBuilt("Effect::AudioOutput::outputAudio");
}

std::shared_ptr<EffectBase> AudioOutput::create()
{
    return std::make_shared<AudioOutput>();
}

}  // namespace Effect
