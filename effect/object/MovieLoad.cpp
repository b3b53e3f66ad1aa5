#include "effect/object/MovieLoad.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", false}, {"preInputVideo", false}, {"inputAudio", false}, {"preInputAudio", false},
    {"getDisplayName", true}, {"getAudioTrackInfo", false}, {"getSourceSize", false}, {"getInputMovieEffect", true},
    {"getWaveform", false}, {"getWaveformPosition", false}, {"onEffectEvent", false}, {"acceptsFileExtension", false},
    {"updateItemVisibility", false}, {"setupEffectSetting", false}
};
constexpr OperationTable kOperations{"Effect::MovieLoad", kRows, &InputMovieEffect::operationTable};

}  // namespace

MovieLoad::MovieLoad() : EffectBase(L"動画ファイル", EffectKind::Input, EffectMedia::VideoAudio)
{
    declareOperations(kOperations);
    initialize(1, position, speed, file, track, loop);
}

MovieLoad::~MovieLoad() = default;

std::wstring MovieLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

InputMovieEffect* MovieLoad::getInputMovieEffect()
{
    return this;
}

std::shared_ptr<EffectBase> MovieLoad::create()
{
    return std::make_shared<MovieLoad>();
}

}  // namespace Effect
