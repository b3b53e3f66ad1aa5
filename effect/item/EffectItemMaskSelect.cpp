/*
 * Keeps the choice of a mask source and delivers its picture for the frame being rendered.
 * fromString, setFilePath and setScene reset the competing sources when they pick one, and
 * getImage branches on what is left: figures are drawn, named buffers come from the render
 * request, files and scenes from the image cache. requestPreload runs the same decisions ahead of
 * time so that the cache can start loading. With the fit check on, scene time is stretched to the
 * length of the object.
 */
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/item/EffectItemControlHook.h"

#include "core/CacheService.h"
#include "core/FileName.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/filter/FilterPass.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/object/InputMovieEffect.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/FigureList.h"
#include "media/resource/ResourceService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderWorkerBase.h"
#include "render/ResourceCache.h"
#include "render/MediaCacheHooks.h"

namespace Effect {

namespace {

// Gives null for a negative id or when there is no edit service, so callers test the result
// instead of the service.
std::shared_ptr<Edit::Scene> findScene(std::int32_t id)
{
    auto* edit = System::Singleton<Edit::EditService>::getInstance();
    return edit != nullptr && id >= 0 ? edit->project.findScene(id) : nullptr;
}

Cache::ImageCache* imageCache()
{
    auto* caches = System::Singleton<Cache::CacheService>::getInstance();
    return caches != nullptr ? caches->getImageCache() : nullptr;
}

bool isBufferName(const std::wstring& path)
{
    return !path.empty() && path[0] == L'*';
}

}  // namespace

EffectItemMaskSelect::EffectItemMaskSelect(std::vector<EffectItem*>& owner, const std::wstring& name,
                                           EffectItemCheck* fitCheck)
    : EffectItem(owner, EffectItemType::MaskSelect, name), figures(&Resource::FigureList::getNameList()),
      fitCheck(fitCheck)
{
}

// The copy shares the fit check pointer with its source and does not own it, so the check must
// outlive the copy wherever scene time is still asked for.
EffectItemMaskSelect::EffectItemMaskSelect(const EffectItemMaskSelect& source)
    : EffectItem(source, source.typeCode), figures(source.figures), figureIndex(source.figureIndex),
      sceneId(source.sceneId), path(source.path), fitCheck(source.fitCheck)
{
}

void EffectItemMaskSelect::assign(const EffectItem& other)
{
    const auto& from = to<EffectItemMaskSelect>(other);
    // The fit check is left alone, because it belongs to the effect that holds this item, not to
    // the chosen source.
    figureIndex = from.figureIndex;
    sceneId = from.sceneId;
    path = from.path;
}

bool EffectItemMaskSelect::equals(const EffectItem& other) const
{
    const auto& with = to<EffectItemMaskSelect>(other);
    return figureIndex == with.figureIndex && sceneId == with.sceneId && path == with.path;
}

std::unique_ptr<EffectItem> EffectItemMaskSelect::clone() const
{
    return std::unique_ptr<EffectItem>(new EffectItemMaskSelect(*this));
}

std::string EffectItemMaskSelect::toString() const
{
    if (figureIndex == -1 && sceneId == -1) {
        return System::wideToUtf8(path);
    }
    if (sceneId < 0) {
        return System::wideToUtf8(figures->findName(figureIndex));
    }
    // A scene that is no longer in the project is written as empty text.
    const auto scene = findScene(sceneId);
    return scene ? System::wideToUtf8(scene->name) : std::string();
}

void EffectItemMaskSelect::fromString(const std::string& text)
{
    const std::wstring wide = System::utf8ToWide(text);
    // Figure names are tried first, so a scene that has the same name as a figure cannot be chosen
    // through text.
    if (figures->containsName(wide)) {
        path.clear();
        sceneId = -1;
        figureIndex = figures->findValue(wide);
        return;
    }
    if (auto* edit = System::Singleton<Edit::EditService>::getInstance()) {
        for (const auto& scene : edit->project.getSceneList()) {
            // The first scene with the name wins; scenes with duplicate names cannot be told apart
            // in text.
            if (scene && scene->name == wide) {
                setScene(scene->id);
                return;
            }
        }
    }
    // A dot or a leading asterisk marks a path: "mask.png" and "*name" are taken, while plain
    // "mask" leaves the previous choice in place.
    if (wide.find(L'.') != std::wstring::npos || isBufferName(wide)) {
        path = System::FileName::expandedPath(wide);
        figureIndex = -1;
        sceneId = -1;
    }
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemMaskSelect::createControl(
    Component::EffectSetting* block, Window::WindowControlList& rows, const std::shared_ptr<EffectBase>& effect)
{
    return EffectItemControlHook::make(ItemControlKind::MaskSelect, block, rows, effect, *this);
}

const std::wstring* EffectItemMaskSelect::getFilePath() const
{
    return &path;
}

void EffectItemMaskSelect::setFilePath(const std::wstring& value)
{
    if (value.empty()) {
        return;
    }
    path = System::FileName::expandedPath(value);
    figureIndex = -1;
    sceneId = -1;
}

void EffectItemMaskSelect::setScene(std::int32_t id)
{
    path.clear();
    // An id that the project lacks falls back to a figure, so the item is not left without a
    // source.
    if (findScene(id)) {
        sceneId = id;
        figureIndex = -1;
    } else {
        sceneId = -1;
        figureIndex = figures->getFirstValue();
    }
}

bool EffectItemMaskSelect::showsScene(const Edit::Scene& scene) const
{
    // The sign test keeps an item with no scene, whose id is -1, from matching by accident.
    return sceneId >= 0 && sceneId == scene.id;
}

std::int32_t EffectItemMaskSelect::sceneIndex() const
{
    return sceneId >= 0 ? sceneId : -1;
}

bool EffectItemMaskSelect::referenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& time) const
{
    // On entry time holds the object's length. Frame 50 of a 100-frame scene on a 4-second object
    // gives 50 / 100 * 4 = 2 seconds. A scene without frames leaves time as it came.
    if (fitCheck != nullptr && fitCheck->value) {
        const std::int32_t frames = scene.layers.lastFrame + 1;
        if (frames > 0) {
            time = static_cast<double>(frame) / frames * time;
        }
        return true;
    }
    // The frame rate is videoRate / videoScale, so frame 60 at 30 / 1 is at 2 seconds.
    time = static_cast<double>(frame) * scene.videoScale / scene.videoRate;
    return true;
}

bool EffectItemMaskSelect::acceptsImage(const std::vector<std::wstring>& paths)
{
    return !paths.empty() && InputMovieEffect::acceptsCategory(L"ImageFile", paths.front());
}

double EffectItemMaskSelect::sceneTime(const Render::RenderVideoTargetObject& context) const
{
    const double t = localSeconds(context);
    if (fitCheck == nullptr || !fitCheck->value) {
        return t;
    }
    const auto source = findScene(sceneId);
    if (!source || source->videoRate <= 0) {
        return t;
    }
    // lastFrame is an index, hence the + 1: a last frame of 299 at 30 / 1 makes 10 seconds.
    const double sceneLength = static_cast<double>(source->layers.lastFrame + 1) * source->videoScale / source->videoRate;
    const Edit::Scene* rendered = context.scene;
    // Without a usable rendered scene, the object's length is counted at 30 frames per second.
    const double rate = rendered != nullptr && rendered->videoRate > 0 ? rendered->videoRate : 30.0;
    const double scale = rendered != nullptr && rendered->videoScale > 0 ? rendered->videoScale : 1.0;
    const double objectLength =
        context.object ? static_cast<double>(context.object->frame.end - context.object->frame.start + 1) * scale / rate
                       : 0.0;
    // A 10-second scene on a 5-second object runs at double speed: t = 2 gives 10 * 2 / 5 = 4.
    // With no object the length is 0, and the scene stays at its start.
    return objectLength > 0.0 ? sceneLength * t / objectLength : 0.0;
}

std::unique_ptr<Media::ResourceBuffer> EffectItemMaskSelect::getImage(const Render::RenderVideoTargetObject& context,
                                                                      std::uint32_t width, std::uint32_t height)
{
    // This is the one source that uses width and height; the others come back in the size they are
    // stored in.
    if (sceneId < 0 && figureIndex >= 0) {
        const Resource::FigureResource resource;
        if (resource.Figure == nullptr) {
            return nullptr;
        }
        // A line as wide as this fills the figure.
        return resource.Figure->createFigure(figureIndex, {width, height}, width, height, {1.0f, 1.0f, 1.0f, 1.0f},
                                             65536.0f, false);
    }
    if (sceneId < 0) {
        if (isBufferName(path)) {
            if (context.resourceCache == nullptr) {
                return nullptr;
            }
            // The lookup name leaves out the asterisk. The caller gets a clone of its own, so the
            // entry stays in the request's cache.
            const auto found = context.resourceCache->find(System::wideToUtf8(path.substr(1)));
            return found ? found->clone() : nullptr;
        }
        auto* images = imageCache();
        const auto image = images != nullptr && !path.empty() ? images->getImageFile(path) : nullptr;
        return image ? Media::ResourceBuffer::makeUnique(image.get(), {}) : nullptr;
    }
    const double t = sceneTime(context);
    auto* images = imageCache();
    // Inside a render of its own scene, the mask scene would be drawn inside itself.
    if (sceneId == 0 || images == nullptr || context.isInsideScene(sceneId)) {
        return nullptr;
    }
    const auto frame = images->getMovieFrame(Cache::MakeSceneFileName(sceneId), 0, t);
    return frame ? Media::ResourceBuffer::makeUnique(frame.get(), {}) : nullptr;
}

void EffectItemMaskSelect::requestPreload(const Render::RenderVideoTargetObject& context)
{
    auto* images = imageCache();
    // Figures are drawn on demand by getImage, so there is nothing to queue for them.
    if (images == nullptr || (sceneId < 0 && figureIndex >= 0)) {
        return;
    }
    if (sceneId < 0) {
        if (!path.empty() && !isBufferName(path)) {
            images->preLoadImageFile(path);
        }
        return;
    }
    if (sceneId > 0) {
        // The warning is given in this pass; getImage meets the same case silently and returns
        // null.
        if (context.isInsideScene(sceneId)) {
            Render::RenderWorkerBase::warnSceneInsideItself(sceneId, "Effect::EffectItemMaskSelect::requestPreload");
            return;
        }
        // Name and time must be worked out as in getImage, or the queued frame would not be the
        // one fetched later.
        images->preLoadMovieFrame(Cache::MakeSceneFileName(sceneId), 0, sceneTime(context));
    }
}

}  // namespace Effect
