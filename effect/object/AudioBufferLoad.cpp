#include "effect/object/AudioBufferLoad.h"

#include "effect/NotBuilt.h"

namespace Effect {

AudioBufferLoad::AudioBufferLoad() : EffectBase(L"オーディオバッファ", EffectKind::Input, EffectMedia::Audio) {}

AudioBufferLoad::~AudioBufferLoad() = default;

std::unique_ptr<Media::AudioBuffer> AudioBufferLoad::inputAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::AudioBufferLoad::inputAudio");
}

std::shared_ptr<EffectBase> AudioBufferLoad::create()
{
    return std::make_shared<AudioBufferLoad>();
}

}  // namespace Effect
