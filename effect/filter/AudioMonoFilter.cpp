#include "effect/filter/AudioMonoFilter.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterAudio", false}};
constexpr OperationTable kOperations{"Effect::AudioMonoFilter", kRows};

}  // namespace

AudioMonoFilter::AudioMonoFilter() : EffectBase(L"モノラル化", EffectKind::Filter, EffectMedia::Audio, L"音声効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

AudioMonoFilter::~AudioMonoFilter() = default;

std::shared_ptr<EffectBase> AudioMonoFilter::create()
{
    return std::make_shared<AudioMonoFilter>();
}

}  // namespace Effect
