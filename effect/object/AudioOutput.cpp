#include "effect/object/AudioOutput.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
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
