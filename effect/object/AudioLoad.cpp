#include "effect/object/AudioLoad.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputAudio", false}, {"preInputAudio", false}, {"getDisplayName", true}, {"getInputMovieEffect", true},
    {"getWaveform", false}, {"getWaveformPosition", false}, {"onEffectEvent", false}, {"acceptsFileExtension", false},
    {"updateItemVisibility", false}, {"setupEffectSetting", false}
};
constexpr OperationTable kOperations{"Effect::AudioLoad", kRows, &InputMovieEffect::operationTable};

}  // namespace

AudioLoad::AudioLoad() : EffectBase(L"音声ファイル", EffectKind::Input, EffectMedia::Audio)
{
    declareOperations(kOperations);
    initialize(2, position, speed, file, track, loop);
}

AudioLoad::~AudioLoad() = default;

std::wstring AudioLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

InputMovieEffect* AudioLoad::getInputMovieEffect()
{
    return this;
}

std::shared_ptr<EffectBase> AudioLoad::create()
{
    return std::make_shared<AudioLoad>();
}

}  // namespace Effect
