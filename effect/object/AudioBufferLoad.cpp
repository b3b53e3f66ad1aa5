#include "effect/object/AudioBufferLoad.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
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
