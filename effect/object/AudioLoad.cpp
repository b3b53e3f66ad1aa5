#include "effect/object/AudioLoad.h"

#include "effect/NotBuilt.h"

namespace Effect {

AudioLoad::AudioLoad() : EffectBase(L"音声ファイル", EffectKind::Input, EffectMedia::Audio)
{
    initialize(2, position, speed, file, track, loop);
}

AudioLoad::~AudioLoad() = default;

std::unique_ptr<Media::AudioBuffer> AudioLoad::inputAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::AudioLoad::inputAudio");
}

void AudioLoad::preInputAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::AudioLoad::preInputAudio");
}

std::wstring AudioLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

InputMovieEffect* AudioLoad::getInputMovieEffect()
{
    return this;
}

std::shared_ptr<Media::WaveformBuffer> AudioLoad::getWaveform(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::AudioLoad::getWaveform");
}

double AudioLoad::getWaveformPosition(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::AudioLoad::getWaveformPosition");
}

bool AudioLoad::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::AudioLoad::onEffectEvent");
}

bool AudioLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::AudioLoad::acceptsFileExtension");
}

void AudioLoad::updateItemVisibility()
{
    notBuilt("Effect::AudioLoad::updateItemVisibility");
}

void AudioLoad::setupEffectSetting(Component::EffectSetting&)
{
    notBuilt("Effect::AudioLoad::setupEffectSetting");
}

std::shared_ptr<EffectBase> AudioLoad::create()
{
    return std::make_shared<AudioLoad>();
}

}  // namespace Effect
