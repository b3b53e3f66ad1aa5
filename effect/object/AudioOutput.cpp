#include "effect/object/AudioOutput.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"outputAudio", false}};
constexpr OperationTable kOperations{"Effect::AudioOutput", kRows};

}  // namespace

AudioOutput::AudioOutput() : EffectBase(L"音声再生", EffectKind::Output, EffectMedia::Audio)
{
    declareOperations(kOperations);
}

AudioOutput::~AudioOutput() = default;

std::shared_ptr<EffectBase> AudioOutput::create()
{
    return std::make_shared<AudioOutput>();
}

}  // namespace Effect
