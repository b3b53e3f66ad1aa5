#include "effect/object/MovieLoad.h"

#include "effect/OperationTable.h"

namespace Effect {

namespace {

// The processing this class's kind lists for it, and which of it has a body.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", false}, {"preInputVideo", false}, {"inputAudio", false}, {"preInputAudio", false},
    {"getAudioTrackInfo", false}, {"getSourceSize", false}, {"getWaveform", false}, {"getWaveformPosition", false},
    {"onEffectEvent", false}, {"acceptsFileExtension", false}, {"updateItemVisibility", false},
    {"setupEffectSetting", false}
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
