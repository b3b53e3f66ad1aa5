#include "effect/object/MovieLoad.h"

#include "effect/NotBuilt.h"

namespace Effect {

MovieLoad::MovieLoad() : EffectBase(L"動画ファイル", EffectKind::Input, EffectMedia::VideoAudio)
{
    initialize(1, position, speed, file, track, loop);
}

MovieLoad::~MovieLoad() = default;

std::unique_ptr<Media::ResourceBuffer> MovieLoad::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::MovieLoad::inputVideo");
}

void MovieLoad::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::MovieLoad::preInputVideo");
}

std::unique_ptr<Media::AudioBuffer> MovieLoad::inputAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::MovieLoad::inputAudio");
}

void MovieLoad::preInputAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::MovieLoad::preInputAudio");
}

std::wstring MovieLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

std::int32_t MovieLoad::getAudioTrackInfo(std::int32_t)
{
    notBuilt("Effect::MovieLoad::getAudioTrackInfo");
}

std::uint32_t MovieLoad::getSourceSize()
{
    notBuilt("Effect::MovieLoad::getSourceSize");
}

InputMovieEffect* MovieLoad::getInputMovieEffect()
{
    return this;
}

std::shared_ptr<Media::WaveformBuffer> MovieLoad::getWaveform(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::MovieLoad::getWaveform");
}

double MovieLoad::getWaveformPosition(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::MovieLoad::getWaveformPosition");
}

bool MovieLoad::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::MovieLoad::onEffectEvent");
}

bool MovieLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::MovieLoad::acceptsFileExtension");
}

void MovieLoad::updateItemVisibility()
{
    notBuilt("Effect::MovieLoad::updateItemVisibility");
}

void MovieLoad::setupEffectSetting(Component::EffectSetting&)
{
    notBuilt("Effect::MovieLoad::setupEffectSetting");
}

std::shared_ptr<EffectBase> MovieLoad::create()
{
    return std::make_shared<MovieLoad>();
}

}  // namespace Effect
