#include "effect/object/MovieOutput.h"

#include "effect/OperationTable.h"
#include "media/AudioBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"outputAudio", true}};
constexpr OperationTable kOperations{"Effect::MovieOutput", kRows, &BasicOutput::operationTable};

}  // namespace

MovieOutput::MovieOutput() : BasicOutput(L"映像再生", EffectMedia::VideoAudio)
{
    declareOperations(kOperations);
}

MovieOutput::~MovieOutput() = default;

void MovieOutput::outputAudio(Render::RenderAudioTargetObject& context, Media::AudioBuffer& target,
                              std::unique_ptr<Media::AudioBuffer>&& source)
{
    mixWithVolume(context, target, source.get(), volume, balance);
}

std::shared_ptr<EffectBase> MovieOutput::create()
{
    return std::make_shared<MovieOutput>();
}

}  // namespace Effect
