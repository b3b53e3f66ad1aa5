#include "effect/object/AudioOutput.h"

#include "effect/OperationTable.h"
#include "media/AudioBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"outputAudio", true}};
constexpr OperationTable kOperations{"Effect::AudioOutput", kRows};

}  // namespace

AudioOutput::AudioOutput() : EffectBase(L"音声再生", EffectKind::Output, EffectMedia::Audio)
{
    declareOperations(kOperations);
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::outputAudio(Render::RenderAudioTargetObject& context, Media::AudioBuffer& target,
                              std::unique_ptr<Media::AudioBuffer>&& source)
{
    mixWithVolume(context, target, source.get(), volume, balance);
}

std::shared_ptr<EffectBase> AudioOutput::create()
{
    return std::make_shared<AudioOutput>();
}

}  // namespace Effect
