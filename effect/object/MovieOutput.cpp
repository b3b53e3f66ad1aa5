#include "effect/object/MovieOutput.h"

#include "effect/NotBuilt.h"

namespace Effect {

MovieOutput::MovieOutput() : BasicOutput(L"映像再生", EffectMedia::VideoAudio) {}

MovieOutput::~MovieOutput() = default;

void MovieOutput::outputAudio(Render::RenderAudioTargetObject&, Media::AudioBuffer&,
                              std::unique_ptr<Media::AudioBuffer>&&)
{
    notBuilt("Effect::MovieOutput::outputAudio");
}

std::shared_ptr<EffectBase> MovieOutput::create()
{
    return std::make_shared<MovieOutput>();
}

}  // namespace Effect
