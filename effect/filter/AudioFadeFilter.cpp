#include "effect/filter/AudioFadeFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterAudio", false}};
constexpr OperationTable kOperations{"Effect::AudioFadeFilter", kRows};

}  // namespace

AudioFadeFilter::AudioFadeFilter() : EffectBase(L"音量フェード", EffectKind::Filter, EffectMedia::Audio, L"音声効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

AudioFadeFilter::~AudioFadeFilter() = default;

std::shared_ptr<EffectBase> AudioFadeFilter::create()
{
    return std::make_shared<AudioFadeFilter>();
}

}  // namespace Effect
