/*
 * Supplies the picture of an image file, either as one still or as a numbered sequence that runs
 * like a movie. The still goes through the VRAM cache by its path. A sequence first needs
 * updateMediaInfo, which scans the folder and sets the frame rate and length; then the inherited
 * time mapping gives a source time, and ImageSequence turns that into a file for the image cache.
 * Edits arrive in onEffectEvent, which drops stale scans and fits the object's length.
 */
#include "core/WorkerThread.h"
#include "effect/object/ImageLoad.h"

#include "core/FileName.h"
#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/OperationTable.h"
#include "effect/object/MediaCacheGeneration.h"
#include "effect/object/MediaInputFetch.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/KeptPicture.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"preInputVideo", true}, {"getDisplayName", true}, {"getSourceSize", true},
    {"getInputMovieEffect", true}, {"onEffectEvent", true}, {"acceptsFileExtension", true},
    {"updateItemVisibility", true}, {"setupEffectSetting", true}, {"updateMediaInfo", true}
};
constexpr OperationTable kOperations{"Effect::ImageLoad", kRows, &InputMovieEffect::operationTable};

const wchar_t* const kUnsupported = L"このファイルには対応していません";

void postUnsupported()
{
    if (const auto& post = effectHooks().postStatusMessage) {
        post(kUnsupported);
    }
}

}  // namespace

ImageLoad::ImageLoad() : EffectBase(L"画像ファイル", EffectKind::Input, EffectMedia::Video)
{
    declareOperations(kOperations);
    file.filter = InputMovieEffect::inputFilter(L"ImageFile");
    // The file is not the base's: the image reads it itself, as a still or a sequence.
    file.notifyChange = true;
    sequence.notifyChange = true;
    // With a null file item, initialize sets notifyChange on the speed only, which is why file and
    // sequence are set here. It also makes the base's own file handling, such as adoptDroppedFile,
    // return early.
    initialize(1, index, speed, nullptr, &loop);
}

ImageLoad::~ImageLoad() = default;

// Needs a successful updateMediaInfo beforehand, because frameRate and the sequence's numbers come
// from it. At 30 fps with first number 5, a time of 0.1 s is 3 frames in, so number 8 is looked
// up.
std::wstring ImageLoad::sequenceFileAt(const Render::RenderVideoTargetObject& context)
{
    const double time = getVideoTime(context);
    const std::int32_t number = imageSequence.numberAt(time, frameRate);
    return imageSequence.fileAt(number, file.path);
}

std::unique_ptr<Media::ResourceBuffer> ImageLoad::inputVideo(Render::RenderVideoTargetObject& context)
{
    if (file.path.empty()) {
        return nullptr;
    }
    if (sequence.value) {
        auto* cache = MediaInputFetch::imageCache();
        if (cache == nullptr || !updateMediaInfo()) {
            return nullptr;
        }
        // The image is fetched (it may wait for the loader) before any upload starts.
        const auto image = cache->getImageFile(sequenceFileAt(context));
        return image ? std::make_unique<Media::ResourceBuffer>(*image, Media::YuvConvertOption{}) : nullptr;
    }
    auto* vram = MediaInputFetch::vramCache();
    if (vram == nullptr) {
        return nullptr;
    }
    // The stored texture the copy comes from names the picture, so that the chain's filtered
    // picture of it can be kept.
    std::shared_ptr<const void> source;
    auto copy = vram->getImageResourceCopy(file.path, &source);
    Render::KeptPicture::noteInputSource(std::move(source));
    return copy;
}

// Makes the same choice of cache and file as inputVideo, so that what is loaded ahead is what
// inputVideo later asks for.
void ImageLoad::preInputVideo(Render::RenderVideoTargetObject& context)
{
    if (file.path.empty()) {
        return;
    }
    if (sequence.value) {
        auto* cache = MediaInputFetch::imageCache();
        if (cache != nullptr && updateMediaInfo()) {
            cache->preLoadImageFile(sequenceFileAt(context));
        }
        return;
    }
    if (auto* vram = MediaInputFetch::vramCache()) {
        vram->preLoadImageFile(file.path);
    }
}

std::wstring ImageLoad::getDisplayName()
{
    return InputMovieEffect::getFileDisplayName(*this, file.path);
}

std::uint32_t ImageLoad::getSourceSize()
{
    auto* cache = MediaInputFetch::imageCache();
    // Zero also stands for an empty path, a missing cache and an image that cannot be loaded.
    if (sequence.value || file.path.empty() || cache == nullptr) {
        return 0;
    }
    const auto image = cache->getImageFile(file.path);
    if (!image) {
        return 0;
    }
    // The mask keeps a width above 65535 from spilling into the height. 1920 x 1080 gives
    // 0x04380780.
    return (static_cast<std::uint32_t>(image->height) << 16) | static_cast<std::uint32_t>(image->width & 0xFFFF);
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

// The result is remembered per cache generation, and infoGeneration = 0 marks it as unread. The
// lock is held through readSequence, which takes none itself.
bool ImageLoad::updateMediaInfo()
{
    const std::lock_guard lock(infoMutex);
    // First-file check: undo or redo may have put back another file under the same scan.
    if (changed) {
        changed = false;
        // A scan whose first file still matches is kept; otherwise both the scan and the
        // remembered information go, so that the code below reads again.
        if (imageSequence.scanned && !imageSequence.startsWith(file.path)) {
            imageSequence.discard();
            infoGeneration = 0;
        }
    }
    if (infoGeneration == MediaCacheGeneration::current()) {
        return hasVideo != 0;
    }
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    const auto scene = edit != nullptr ? edit->getCurrentScene() : nullptr;
    // Without an edit service or a current scene the sequence is timed at 30 / 1.
    return readSequence(scene ? scene->videoRate : 30, scene ? scene->videoScale : 1);
}

bool ImageLoad::readSequence(std::int32_t rate, std::int32_t scale)
{
    // The generation is stored before the checks, so a failure is remembered as well and the
    // folder is not listed again on each call.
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
    // Length goes by the numbers and not by the files present, so gaps take up time. Numbers 1 to
    // 300 at 30000 / 1001 last 300 * 1001 / 30000 = 10.01 s, even if some of them are missing.
    frameRate = static_cast<double>(rate) / scale;
    totalTime = static_cast<double>(lastIndex - firstIndex + 1) * scale / rate;
    return true;
}

bool ImageLoad::refreshAndFit(EffectEvent& event)
{
    // Resetting the generation forces a fresh reading, since fitObjectLength works from totalTime
    // and frameRate.
    infoGeneration = 0;
    return updateMediaInfo() && fitObjectLength(event);
}

// Kind 1 carries the changed item, compared by address; kind 2 carries a path as a wide string.
// The result tells whether the event was acted on, so a sequence that has just been switched off
// gives false although its rows changed.
bool ImageLoad::onEffectEvent(EffectEvent& event)
{
    switch (event.kind) {
    case 1: {
        const auto* item = static_cast<const EffectItem*>(event.argument.pointer);
        if (item == &sequence) {
            MediaInputFetch::markRowsChanged(event);
            return sequence.value && refreshAndFit(event);
        }
        if (item == &speed) {
            return sequence.value && fitObjectLengthToSpeed(event);
        }
        if (item != &file) {
            return false;
        }
        // Dropping the scan makes readSequence list the folder again even when the same first file
        // is chosen, as it otherwise keeps a scan that still starts with this path.
        imageSequence.discard();
        infoGeneration = 0;
        if (file.path.empty()) {
            return false;
        }
        // A file that no reader opens is taken out of the item again, so the path does not stay
        // set to something that cannot be shown.
        const auto& read = effectHooks().getInputFile;
        if (!read || !read(file.path, InputStream::Video)) {
            file.path.clear();
            postUnsupported();
            return false;
        }
        return !sequence.value || refreshAndFit(event);
    }
    case 2:
        if (event.argument.pointer == nullptr) {
            return false;
        }
        // The path changes only after the old scan is gone. A still image is done at this point,
        // while a sequence also has its length fitted.
        imageSequence.discard();
        file.path = System::FileName::expandedPath(*static_cast<const std::wstring*>(event.argument.pointer));
        infoGeneration = 0;
        return !sequence.value || refreshAndFit(event);
    case 3:
    case 4:
    case 5:
        return sequence.value && onObjectRangeChanged(event);
    case 100:
        showImageInfo();
        return true;
    default:
        return false;
    }
}

void ImageLoad::showImageInfo()
{
    if (file.path.empty()) {
        return;
    }
    const auto& read = effectHooks().getInputFile;
    const std::optional<InputFileInfo> info = read ? read(file.path, InputStream::Video) : std::nullopt;
    // A negative count makes imageInfoText leave out the file count. For a sequence the count is
    // that of files found: numbers 1, 2 and 5 give 3.
    std::int32_t count = -1;
    if (sequence.value && updateMediaInfo()) {
        count = static_cast<std::int32_t>(imageSequence.digits.size());
    }
    if (const auto& show = effectHooks().showToolTip) {
        show(imageInfoText(file.path, info ? &*info : nullptr, count));
    }
}

bool ImageLoad::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>& paths)
{
    // Only the first path decides, whatever else is in the list.
    return !paths.empty() && InputMovieEffect::acceptsCategory(L"ImageFile", paths.front());
}

std::shared_ptr<EffectBase> ImageLoad::create()
{
    return std::make_shared<ImageLoad>();
}

void ImageLoad::setupEffectSetting(Component::EffectSetting& block)
{
    enableFileRowHover(*this, block);
}

}  // namespace Effect
