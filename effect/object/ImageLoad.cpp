#include "effect/object/ImageLoad.h"

#include "effect/EffectHooks.h"
#include "effect/OperationTable.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"preInputVideo", true}, {"getDisplayName", true}, {"getSourceSize", false},
    {"getInputMovieEffect", true}, {"onEffectEvent", false}, {"acceptsFileExtension", false},
    {"updateItemVisibility", true}, {"setupEffectSetting", false}, {"updateMediaInfo", false}
};
constexpr OperationTable kOperations{"Effect::ImageLoad", kRows, &InputMovieEffect::operationTable};

}  // namespace

ImageLoad::ImageLoad() : EffectBase(L"画像ファイル", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
    // The file is not the base's: the image reads it itself, as a still or a sequence.
    file.notifyChange = true;
    sequence.notifyChange = true;
    initialize(1, index, speed, nullptr, &loop);
}

ImageLoad::~ImageLoad() = default;

std::unique_ptr<Media::ResourceBuffer> ImageLoad::inputVideo(Render::RenderVideoTargetObject&)
{
    if (file.path.empty()) {
        return nullptr;
    }
    const auto& read = effectHooks().readInputVideo;
    if (!read) {
        return nullptr;
    }
    const auto image = read(file.path, 0);
    return Media::ResourceBuffer::makeUnique(image.get(), Media::YuvConvertOption{});
}

void ImageLoad::preInputVideo(Render::RenderVideoTargetObject&) {}

std::wstring ImageLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

InputMovieEffect* ImageLoad::getInputMovieEffect()
{
    return this;
}

void ImageLoad::updateItemVisibility()
{
    // The time line belongs to sequences only.
    index.createsRow = sequence.value ? 1 : 0;
    speed.createsRow = sequence.value ? 1 : 0;
    loop.hasRow = sequence.value;
}

std::shared_ptr<EffectBase> ImageLoad::create()
{
    return std::make_shared<ImageLoad>();
}

}  // namespace Effect
