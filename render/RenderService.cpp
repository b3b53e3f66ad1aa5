/*
 * Builds the video worker, the audio worker and the player that drives both, and takes them down
 * again in a fixed order. Settings, the edit service and the sound service come from singletons,
 * which must exist before the constructor runs. Two static helpers empty cached scene results when
 * a preview is about to render a scene other than the shown one.
 */
#include "render/RenderService.h"

#include "core/CacheService.h"
#include "core/ColorF.h"
#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/XAudio2Service.h"
#include "project/EditService.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"

namespace Render {

namespace {

std::array<float, 4> clippingObjectMask(const Setting::SettingService& settings)
{
    const Media::ColorF c = settings.color.getValue("ClippingObjectMask").toRGBA();
    return {c.r, c.g, c.b, c.a};
}

// False without the hook or without a shown scene, so the caches are then kept. With scene 2
// shown, an edit preview of scene 5 gives true and one of scene 2 gives false; other task types
// give false at once.
bool editsAnotherScene(RenderTaskType type, std::int32_t sceneIndex)
{
    if (type != RenderTaskType::EditPreview) {
        return false;
    }
    const auto& hooks = Cache::mediaCacheHooks();
    const auto shown = hooks.scenePreviewScene ? hooks.scenePreviewScene() : std::nullopt;
    return shown && *shown != sceneIndex;
}

Cache::CacheService* caches()
{
    return System::Singleton<Cache::CacheService>::getInstance();
}

}  // namespace

RenderService::RenderService()
{
    auto& settings = *System::Singleton<Setting::SettingService>::getInstance();
    auto& edit = *System::Singleton<Edit::EditService>::getInstance();
    // A missing or malformed value stops start-up: the files ship both.
    const std::int32_t temporaryImageCacheSize = settings.system.config.getValue("TemporaryImageCacheSize").toInt();
    video_ = std::make_unique<RenderVideoWorker>(Media::Direct3DService::Get(), edit, temporaryImageCacheSize,
                                                 clippingObjectMask(settings));
    audio_ = std::make_unique<RenderAudioWorker>(edit);
    auto* sound = System::Singleton<Media::XAudio2Service>::getInstance();
    if (sound == nullptr) {
        throw System::makeException("Render::RenderService::RenderService", "no audio service.");
    }
    // Comes last because the player is built on both workers.
    player_ = std::make_unique<MoviePlayer>(edit, *sound, makePlayerWorkers(*video_, *audio_));
}

RenderService::~RenderService()
{
    // The player stops first: its stop waits for the workers.
    player_.reset();
    audio_.reset();
    video_.reset();
}

void RenderService::stopPlayer()
{
    player_->stop(false);
}

void RenderService::stopWorkers()
{
    audio_->stop();
    video_->stop();
}

void RenderService::dropSceneImagesBefore(RenderTaskType type, std::int32_t sceneIndex)
{
    if (!editsAnotherScene(type, sceneIndex)) {
        return;
    }
    // Without a cache service or an image cache there is nothing to drop.
    if (auto* holder = caches(); holder && holder->getImageCache()) {
        holder->getImageCache()->removeSceneEntries();
    }
}

void RenderService::dropSceneAudioBefore(RenderTaskType type, std::int32_t sceneIndex)
{
    if (!editsAnotherScene(type, sceneIndex)) {
        return;
    }
    if (auto* holder = caches(); holder && holder->getAudioCache()) {
        holder->getAudioCache()->removeSceneEntries();
    }
}

// The service singleton must exist before this runs and must outlive the instance, which keeps
// only a reference.
RenderInstance::RenderInstance() : Render(*System::Singleton<RenderService>::getInstance()) {}

}  // namespace Render
