#include "effect/object/ImageLoad.h"

#include "effect/NotBuilt.h"

namespace Effect {

ImageLoad::ImageLoad() : EffectBase(L"画像ファイル", EffectKind::Input, EffectMedia::Video)
{
    // The file is not the base's: the image reads it itself, as a still or a sequence.
    file.notifyChange = true;
    sequence.notifyChange = true;
    initialize(1, index, speed, nullptr, &loop);
}

ImageLoad::~ImageLoad() = default;

std::unique_ptr<Media::ResourceBuffer> ImageLoad::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::ImageLoad::inputVideo");
}

void ImageLoad::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::ImageLoad::preInputVideo");
}

std::wstring ImageLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

std::uint32_t ImageLoad::getSourceSize()
{
    notBuilt("Effect::ImageLoad::getSourceSize");
}

InputMovieEffect* ImageLoad::getInputMovieEffect()
{
    return this;
}

bool ImageLoad::onEffectEvent(EffectEvent&)
{
    notBuilt("Effect::ImageLoad::onEffectEvent");
}

bool ImageLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::ImageLoad::acceptsFileExtension");
}

void ImageLoad::updateItemVisibility()
{
    // The time line belongs to sequences only.
    index.createsRow = sequence.value ? 1 : 0;
    speed.createsRow = sequence.value ? 1 : 0;
    loop.hasRow = sequence.value;
}

void ImageLoad::setupEffectSetting(Component::EffectSetting&)
{
    notBuilt("Effect::ImageLoad::setupEffectSetting");
}

bool ImageLoad::updateMediaInfo()
{
    notBuilt("Effect::ImageLoad::updateMediaInfo");
}

std::shared_ptr<EffectBase> ImageLoad::create()
{
    return std::make_shared<ImageLoad>();
}

}  // namespace Effect
