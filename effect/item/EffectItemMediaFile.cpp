/*
 * Keeps the choice between a file, a named buffer and a scene, and fetches its picture for the
 * current frame. Setting a path clears the scene and the other way round, and both reset the frame
 * count, which is worked out again on demand. That count steers the rest: getImage and
 * requestPreload first refresh it, then derive the source time, then send still files to the video
 * memory cache and movies and scenes to the image cache. Both must take the same route for a
 * preload to be of use.
 */
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemControlHook.h"

#include "core/CacheService.h"
#include "core/FileName.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/WorkerThread.h"
#include "effect/EffectHooks.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderWorkerBase.h"
#include "render/ResourceCache.h"
#include "render/VramCache.h"
#include "render/MediaCacheHooks.h"

#include <cmath>

namespace Effect {

namespace {

Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

std::shared_ptr<Edit::Scene> findScene(std::int32_t id)
{
    auto* edit = editService();
    return edit != nullptr && id >= 0 ? edit->project.findScene(id) : nullptr;
}

Cache::CacheService* caches()
{
    return System::Singleton<Cache::CacheService>::getInstance();
}

// The image filter followed by the movie filter of the input service.
std::wstring mediaFilter()
{
    // Without the hook the filter is empty.
    const auto& read = effectHooks().inputFilter;
    return read ? read(L"ImageFile") + read(L"VideoFile") : std::wstring();
}

}  // namespace

// The filter is read once, at construction, so a hook installed later does not reach items that
// already exist.
EffectItemMediaFile::EffectItemMediaFile(std::vector<EffectItem*>& owner, const std::wstring& name)
    : EffectItem(owner, EffectItemType::MediaFile, name), filter(mediaFilter())
{
}

// The known frame count travels with the copy, which spares it from opening the file again.
EffectItemMediaFile::EffectItemMediaFile(const EffectItemMediaFile& source)
    : EffectItem(source, source.typeCode), filter(source.filter), path(source.path), sceneId(source.sceneId),
      frameCount(source.frameCount)
{
}

void EffectItemMediaFile::assign(const EffectItem& other)
{
    const auto& from = to<EffectItemMediaFile>(other);
    path = from.path;
    sceneId = from.sceneId;
    frameCount = from.frameCount;
}

bool EffectItemMediaFile::equals(const EffectItem& other) const
{
    const auto& with = to<EffectItemMediaFile>(other);
    // The frame count is filled on demand, so two items with the same source may differ in it for
    // a while.
    return sceneId == with.sceneId && path == with.path;
}

std::unique_ptr<EffectItem> EffectItemMediaFile::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemMediaFile(*this));
}

std::string EffectItemMediaFile::toString() const
{
    if (!path.empty()) {
        return System::wideToUtf8(path);
    }
    if (sceneId < 0) {
        return {};
    }
    const auto scene = findScene(sceneId);
    return scene ? System::wideToUtf8(scene->name) : std::string();
}

void EffectItemMediaFile::fromString(const std::string& text)
{
    const std::wstring wide = System::utf8ToWide(text);
    if (auto* edit = editService()) {
        // Scenes are compared before the path test, so a scene named "a.png" is preferred to a
        // file of that name.
        for (const auto& scene : edit->project.getSceneList()) {
            if (scene && scene->name == wide) {
                setScene(scene->id);
                return;
            }
        }
    }
    if (wide.find(L'.') != std::wstring::npos || (!wide.empty() && wide[0] == L'*')) {
        path = System::FileName::expandedPath(wide);
        sceneId = -1;
        // Zero makes refreshFrameCount look at the new source; a count left from the old one would
        // be kept.
        frameCount = 0;
    }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemMediaFile::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::MediaFile, block, rows, effect, *this);
}

const std::wstring* EffectItemMediaFile::getFilePath() const
{
    return &path;
}

void EffectItemMediaFile::setFilePath(const std::wstring& value)
{
    path = value.empty() ? value : System::FileName::expandedPath(value);
    sceneId = -1;
    frameCount = 0;
}

void EffectItemMediaFile::setScene(std::int32_t id)
{
    path.clear();
    // An unknown id leaves the item with no source at all, since the path is already cleared.
    sceneId = findScene(id) ? id : -1;
    frameCount = 0;
}

bool EffectItemMediaFile::chooseFile()
{
    const auto& select = effectHooks().selectOpenFile;
    // The picker works on a copy that starts at the current path, so cancelling leaves the item as
    // it was.
    std::wstring chosen = path;
    if (!select || !select(chosen, filter)) {
        return false;
    }
    setFilePath(chosen);
    return true;
}

std::wstring EffectItemMediaFile::sceneName() const
{
    return Cache::MakeSceneFileName(sceneId);
}

void EffectItemMediaFile::refreshFrameCount()
{
    // A count above zero is trusted until the source changes. A file that could not be read stays
    // at 0 and is tried again on the next call.
    if (frameCount > 0) {
        return;
    }
    if (!path.empty()) {
        if (path[0] == L'*') {
            frameCount = 1;
            return;
        }
        const auto& read = effectHooks().getInputFile;
        if (const auto file = read ? read(path, InputStream::Video) : std::nullopt) {
            frameCount = file->videoFrameCount;
        }
        return;
    }
    if (const auto scene = findScene(sceneId)) {
        frameCount = scene->layers.lastFrame;
    }
}

double EffectItemMediaFile::sourceTime(const Render::RenderVideoTargetObject& context, bool loop) const
{
    const Edit::Scene* scene = context.scene;
    const double rate = scene != nullptr && scene->videoRate > 0 ? scene->videoRate : 30.0;
    const double scale = scene != nullptr && scene->videoScale > 0 ? scene->videoScale : 1.0;
    const double start = context.object ? context.object->frame.start : 0.0;
    // The context's time counts frames of the rendered scene: time 90 with an object start of 30
    // at 30 / 1 gives 2 seconds into the object.
    double t = (context.time - start) * scale / rate;
    if (!loop || frameCount <= 1) {
        return t;
    }
    double length = 0.0;
    if (!path.empty()) {
        const auto& read = effectHooks().getInputFile;
        if (const auto file = read ? read(path, InputStream::Video) : std::nullopt; file && file->rate > 0) {
            // The length uses the file's own rate: 150 frames at 30 / 1 last 5 seconds, so t = 7
            // wraps to 2.
            length = static_cast<double>(frameCount) * file->scale / file->rate;
        }
    } else if (const auto source = findScene(sceneId); source && source->videoRate > 0) {
        length = static_cast<double>(source->layers.lastFrame + 1) * source->videoScale / source->videoRate;
    }
    // An unknown length leaves the time unwrapped, because fmod by zero would give NaN.
    return length > 0.0 ? std::fmod(t, length) : t;
}

std::shared_ptr<Media::ResourceBuffer> EffectItemMediaFile::getImage(const Render::RenderVideoTargetObject& context,
                                                                     bool loop)
{
    // This has to come first, as both sourceTime and the still or movie choice below read the
    // count.
    refreshFrameCount();
    const double t = sourceTime(context, loop);
    auto* service = caches();
    // Named buffers live in the render request and are served before the cache service is needed.
    if (!path.empty() && path[0] == L'*') {
        if (context.resourceCache == nullptr) {
            return {};
        }
        const auto found = context.resourceCache->find(System::wideToUtf8(path.substr(1)));
        return found ? std::shared_ptr<Media::ResourceBuffer>(found->clone()) : nullptr;
    }
    if (service == nullptr) {
        return {};
    }
    // A count of 0 also lands here, so a file whose frame count is unknown is treated as a still
    // image.
    if (!path.empty() && frameCount <= 1) {
        auto* vram = service->getVramCache();
        return vram != nullptr ? vram->getImageResource(path) : nullptr;
    }
    // Inside a render of its own scene, the scene would be drawn inside itself.
    if (path.empty() && (sceneId <= 0 || context.isInsideScene(sceneId))) {
        return {};
    }
    auto* images = service->getImageCache();
    if (images == nullptr) {
        return {};
    }
    // The frame is fetched (it may wait for a loader) before the upload starts.
    const auto image = images->getMovieFrame(path.empty() ? sceneName() : path, 0, t);
    return image ? Media::ResourceBuffer::makeShared(*image) : nullptr;
}

void EffectItemMediaFile::requestPreload(const Render::RenderVideoTargetObject& context, bool loop)
{
    // The order matches getImage, so that the queued time equals the one fetched later.
    refreshFrameCount();
    const double t = sourceTime(context, loop);
    auto* service = caches();
    // A named buffer is already in the render request, so there is nothing to load ahead.
    if (service == nullptr || (!path.empty() && path[0] == L'*')) {
        return;
    }
    if (!path.empty() && frameCount <= 1) {
        if (auto* vram = service->getVramCache()) {
            vram->preLoadImageFile(path);
        }
        return;
    }
    if (path.empty() && sceneId <= 0) {
        return;
    }
    // The warning is given here; getImage returns empty for the same case without a word.
    if (path.empty() && context.isInsideScene(sceneId)) {
        Render::RenderWorkerBase::warnSceneInsideItself(sceneId, "Effect::EffectItemMediaFile::requestPreload");
        return;
    }
    if (auto* images = service->getImageCache()) {
        images->preLoadMovieFrame(path.empty() ? sceneName() : path, 0, t);
    }
}

bool EffectItemMediaFile::usesScene(const Edit::Scene& scene) const
{
    return sceneId >= 0 && sceneId == scene.id;
}

bool EffectItemMediaFile::acceptsDrop(const std::vector<std::wstring>& paths) const
{
    // Index 0 is taken as no match; paths after the first are ignored.
    return !paths.empty() && System::FileName::findFilterIndex(filter.c_str(), paths.front()) != 0;
}

bool EffectItemMediaFile::sceneTimeOf(const Edit::Scene& scene, std::int32_t frame, double& time)
{
    // What time held on entry is overwritten: frame 48 at 24 / 1 gives 2 seconds, whatever the
    // object's length.
    time = static_cast<double>(frame) * scene.videoScale / scene.videoRate;
    return true;
}

}  // namespace Effect
