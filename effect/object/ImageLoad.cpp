#include "effect/object/ImageLoad.h"

#include "effect/EffectHooks.h"
#include "effect/OperationTable.h"
#include "core/Singleton.h"
#include "effect/object/MediaCacheGeneration.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"preInputVideo", true}, {"getDisplayName", true}, {"getSourceSize", false},
    {"getInputMovieEffect", true}, {"onEffectEvent", false}, {"acceptsFileExtension", false},
    {"updateItemVisibility", true}, {"setupEffectSetting", false}, {"updateMediaInfo", true}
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

bool ImageLoad::updateMediaInfo()
{
    if (infoGeneration == MediaCacheGeneration::current()) {
        return hasVideo != 0;
    }
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    const auto scene = edit != nullptr ? edit->getCurrentScene() : nullptr;
    return readSequence(scene ? scene->videoRate : 30, scene ? scene->videoScale : 1);
}

bool ImageLoad::readSequence(std::int32_t rate, std::int32_t scale)
{
    infoGeneration = MediaCacheGeneration::current();
    hasVideo = hasAudio = isYUY2 = isZR48 = 0;
    if (!sequence.value || rate <= 0 || scale <= 0) {
        return false;
    }
    if (!imageSequence.scanned || !imageSequence.startsWith(file.path)) {
        imageSequence.scan(file.path);
    }
    if (imageSequence.digits.empty()) {
        return false;
    }
    hasVideo = 1;
    firstIndex = imageSequence.firstIndex;
    lastIndex = imageSequence.lastIndex;
    frameRate = static_cast<double>(rate) / scale;
    totalTime = static_cast<double>(lastIndex - firstIndex + 1) * scale / rate;
    return true;
}

std::shared_ptr<EffectBase> ImageLoad::create()
{
    return std::make_shared<ImageLoad>();
}

}  // namespace Effect
