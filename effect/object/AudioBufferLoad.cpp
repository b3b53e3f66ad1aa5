#include "effect/object/AudioBufferLoad.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {{"inputAudio", false}};
constexpr OperationTable kOperations{"Effect::AudioBufferLoad", kRows};

}  // namespace

AudioBufferLoad::AudioBufferLoad() : EffectBase(L"オーディオバッファ", EffectKind::Input, EffectMedia::Audio)
{
    declareOperations(kOperations);
}

AudioBufferLoad::~AudioBufferLoad() = default;

std::shared_ptr<EffectBase> AudioBufferLoad::create()
{
    return std::make_shared<AudioBufferLoad>();
}

}  // namespace Effect
