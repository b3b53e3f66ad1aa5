/*
 * Feeds another scene of the project into an object as if it were a movie file. The chosen scene
 * id becomes a cache file name, and picture and sound are both fetched under that name. The
 * preparation methods request the data and the input methods pick it up later, so a pair must
 * agree on name and time. The four of them give up when no scene is chosen or when the scene would
 * contain itself. Length and rate are read from the project again before each picture access, and
 * a change of scene or speed refits the object's length.
 */
#include "effect/object/SceneLoad.h"

#include "core/Singleton.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/OperationTable.h"
#include "effect/movement/MovementBase.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/MediaCacheGeneration.h"
#include "effect/object/MediaInputFetch.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderWorkerBase.h"

#include <cwchar>

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"inputVideo", true}, {"preInputVideo", true}, {"inputAudio", true}, {"preInputAudio", true},
    {"getDisplayName", true}, {"getAudioTrackInfo", true}, {"getSourceSize", true}, {"getInputMovieEffect", true},
    {"usesReferenceScene", true}, {"getReferenceSceneTime", true}, {"getReferenceSceneIndex", true},
    {"onEffectEvent", true}, {"setupEffectSetting", true}, {"updateMediaInfo", true}
};
constexpr OperationTable kOperations{"Effect::SceneLoad", kRows, &InputMovieEffect::operationTable};

// Callers test the result for null before they use it.
Edit::EditService* editService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

// A scene shown inside a render of itself is refused before its frame or sound is asked for:
// the cache would wait for the render this object sits in. The preparation says so.
template <class Context>
bool insideItself(const Context& context, std::int32_t id, const char* place = nullptr)
{
    if (!context.isInsideScene(id)) {
        return false;
    }
    if (place != nullptr) {
        Render::RenderWorkerBase::warnSceneInsideItself(id, place);
    }
    return true;
}

// Scene 0 chooses none.
std::shared_ptr<Edit::Scene> findScene(std::int32_t id)
{
    auto* edit = editService();
    // Negative ids are turned away here together with 0, so the project is searched for positive
    // ids alone.
    return edit != nullptr && id > 0 ? edit->project.findScene(id) : nullptr;
}

}  // namespace

SceneLoad::SceneLoad() : EffectBase(L"シーン", EffectKind::Input, EffectMedia::VideoAudio)
{
    declareOperations(kOperations);
    scene.notifyChange = true;
    initialize(1, position, speed, nullptr, &loop);
}

SceneLoad::~SceneLoad() = default;

std::wstring SceneLoad::sceneFileName() const
{
    return scene.value > 0 ? Cache::MakeSceneFileName(scene.value) : std::wstring();
}

// Length is the frame count times scale over rate. With lastFrame 299, rate 30000 and scale 1001,
// that is 300 * 1001 / 30000 = 10.01 seconds at about 29.97 frames per second. The frame count
// becomes a double first, which keeps the product out of integer arithmetic and the division from
// truncating.
bool SceneLoad::updateMediaInfo()
{
    const std::lock_guard lock(infoMutex);
    // Both flags stay 1 even if the scene is not found; that case shows only in the zero length
    // and rate.
    hasVideo = hasAudio = 1;
    const std::shared_ptr<Edit::Scene> chosen = findScene(scene.value);
    if (chosen && chosen->videoRate > 0 && chosen->videoScale > 0) {
        totalTime = double(chosen->layers.lastFrame + 1) * chosen->videoScale / chosen->videoRate;
        frameRate = double(chosen->videoRate) / chosen->videoScale;
    } else {
        totalTime = frameRate = 0.0;
    }
    infoGeneration = MediaCacheGeneration::current();
    // False for a missing scene or an unusable rate, and also for a lastFrame of -1, where the
    // length is 0 although frameRate has been set.
    return totalTime != 0.0;
}

std::unique_ptr<Media::ResourceBuffer> SceneLoad::inputVideo(Render::RenderVideoTargetObject& context)
{
    auto* cache = MediaInputFetch::imageCache();
    // The refresh comes last, so a refused request leaves the stored media info as it was.
    if (scene.value <= 0 || cache == nullptr || insideItself(context, scene.value) || !updateMediaInfo()) {
        return nullptr;
    }
    const auto image = cache->getMovieFrame(sceneFileName(), 0, getVideoTime(context));
    return image ? Media::ResourceBuffer::makeUnique(image.get(), {}) : nullptr;
}

void SceneLoad::preInputVideo(Render::RenderVideoTargetObject& context)
{
    auto* cache = MediaInputFetch::imageCache();
    if (scene.value <= 0 || cache == nullptr || insideItself(context, scene.value, "Effect::SceneLoad::preInputVideo")
        || !updateMediaInfo()) {
        return;
    }
    // Name, index and time are formed exactly as in inputVideo; if one of the two changed alone,
    // the frame prepared here would not be the one looked up there.
    cache->preLoadMovieFrame(sceneFileName(), 0, getVideoTime(context));
}

std::unique_ptr<Media::AudioBuffer> SceneLoad::inputAudio(Render::RenderAudioTargetObject& context)
{
    if (scene.value <= 0 || insideItself(context, scene.value)) {
        return nullptr;
    }
    // The media info is not refreshed on the sound path; the helper is given this effect along
    // with the name.
    return MediaInputFetch::readAudio(*this, sceneFileName(), 0, context);
}

void SceneLoad::preInputAudio(Render::RenderAudioTargetObject& context)
{
    if (scene.value <= 0 || insideItself(context, scene.value, "Effect::SceneLoad::preInputAudio")) {
        return;
    }
    MediaInputFetch::preLoadAudio(*this, sceneFileName(), 0, context);
}

std::wstring SceneLoad::getDisplayName()
{
    auto* edit = editService();
    const std::wstring name = edit != nullptr && scene.value > 0 ? edit->project.getSceneName(scene.value) : L"";
    // A chosen scene whose name comes back empty also falls back to the effect's own name.
    return name.empty() ? EffectBase::getDisplayName() : name;
}

std::int32_t SceneLoad::getAudioTrackInfo(std::int32_t query)
{
    // A scene always has sound, and it is never split into tracks.
    return query == 0 ? 1 : 0;
}

std::uint32_t SceneLoad::getSourceSize()
{
    const std::shared_ptr<Edit::Scene> chosen = findScene(scene.value);
    if (!chosen) {
        return 0;
    }
    // The mask keeps a wide or negative width from spilling into the height bits. For 1920 x 1080
    // the result is 0x04380780.
    return (static_cast<std::uint32_t>(chosen->height) << 16) | static_cast<std::uint32_t>(chosen->width & 0xFFFF);
}

InputMovieEffect* SceneLoad::getInputMovieEffect()
{
    return this;
}

bool SceneLoad::usesReferenceScene(Edit::Scene& other)
{
    // Scene 0 here chooses no scene.
    return scene.value != 0 && other.id == scene.value;
}

// Maps a frame of the referenced scene to the time at which this object plays it, counted from the
// start of the play range. Frame 150 at 30 frames per second is t = 5; with a range of 2 to 8 and
// a speed of 200 percent, the time is (5 - 2) / 2 = 1.5. On false, time is left untouched.
bool SceneLoad::getReferenceSceneTime(Edit::Scene& other, std::int32_t frame, double& time)
{
    const bool playRange = position.movement != nullptr && std::wcscmp(position.movement->name, L"再生範囲") == 0;
    // One division can undo the speed only while it is constant, so a speed that has a movement is
    // refused.
    const bool steady = speed.movement == nullptr || speed.movement == MovementLookup::getNoMove();
    const double percent = speed.getPointValueDouble(0);
    if (other.id != scene.value || !playRange || !steady || percent <= 0.0 || other.videoRate <= 0
        || other.videoScale <= 0) {
        return false;
    }
    const double t = double(frame) * other.videoScale / other.videoRate;
    const double start = position.getPointValueDouble(0);
    const double end = position.getPointValueDouble(1);
    // Both ends of the range count as inside. A range whose start lies after its end matches no
    // frame.
    if (t < start || t > end) {
        return false;
    }
    time = (t - start) / (percent / 100.0);
    return true;
}

std::int32_t SceneLoad::getReferenceSceneIndex() const
{
    return scene.value;
}

bool SceneLoad::onEffectEvent(EffectEvent& event)
{
    switch (event.kind) {
    case 1: {
        // For this kind the pointer is read as the changed item and compared by address with this
        // object's own items.
        const auto* item = static_cast<const EffectItem*>(event.argument.pointer);
        if (item == &speed) {
            return fitObjectLengthToSpeed(event);
        }
        if (item == &scene) {
            infoGeneration = 0;
            // The object keeps its length when the new choice has no usable length, for instance
            // when the scene is cleared.
            return updateMediaInfo() && fitObjectLength(event);
        }
        return false;
    }
    case 3:
    case 4:
    case 5:
        return onObjectRangeChanged(event);
    case 100: {
        auto* edit = editService();
        const std::shared_ptr<Edit::Scene> chosen = findScene(scene.value);
        if (edit != nullptr && chosen) {
            edit->showInfoToolTip(*chosen);
        }
        // Reported as handled even when there was no scene to show.
        return true;
    }
    default:
        return false;
    }
}

void SceneLoad::setupEffectSetting(Component::EffectSetting& block)
{
    // The hook is optional; without it the scene row is left as it is.
    if (const auto& hover = effectHooks().enableRowHover) {
        hover(block, scene);
    }
}

std::shared_ptr<EffectBase> SceneLoad::create()
{
    return std::make_shared<SceneLoad>();
}

}  // namespace Effect
