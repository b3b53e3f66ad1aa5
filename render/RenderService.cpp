#include "render/RenderService.h"

#include "core/ColorF.h"
#include "core/IniFile.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "project/EditService.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"

namespace Render {

namespace {

std::array<float, 4> clippingObjectMask(const Setting::SettingService& settings)
{
    const Media::ColorF c = settings.color.getValue("ClippingObjectMask").toRGBA();
    return {c.r, c.g, c.b, c.a};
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
}

RenderService::~RenderService()
{
    audio_.reset();
    video_.reset();
}

void RenderService::stopPlayer()
{
    for (const auto mode : {RenderTaskType::EditPlayback, RenderTaskType::ScenePlayback}) {
        video_->cancelRequests(mode);
        audio_->cancelRequests(mode);
    }
}

void RenderService::stopWorkers()
{
    audio_->stop();
    video_->stop();
}

RenderInstance::RenderInstance() : Render(*System::Singleton<RenderService>::getInstance()) {}

}  // namespace Render
