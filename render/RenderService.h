#pragma once

#include <cstdint>
#include <memory>

namespace Render {

class MoviePlayer;
class RenderAudioWorker;
class RenderVideoWorker;
enum class RenderTaskType : std::int32_t;

// The one place that renders frames and audio blocks of scenes on request.
class RenderService {
public:
    RenderService();
    ~RenderService();
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    // What every edit calls first: the player stops where it is.
    void stopPlayer();
    // Stops every render thread; queued requests never call back afterwards.
    void stopWorkers();

    // Before an edit-preview frame or audio block of a scene other than the one
    // the shown scene preview plays: drops the rendered scene frames or scene
    // audio of the caches, so that scene objects render with the current edit.
    static void dropSceneImagesBefore(RenderTaskType type, std::int32_t sceneIndex);
    static void dropSceneAudioBefore(RenderTaskType type, std::int32_t sceneIndex);

    RenderVideoWorker& getVideoWorker() { return *video_; }
    RenderAudioWorker& getAudioWorker() { return *audio_; }
    MoviePlayer& getPlayer() { return *player_; }

private:
    std::unique_ptr<RenderVideoWorker> video_;
    std::unique_ptr<RenderAudioWorker> audio_;
    std::unique_ptr<MoviePlayer> player_;
};

// Gives panels and effects the service as `Render`.
class RenderInstance {
public:
    RenderInstance();
    RenderService& Render;
};

}  // namespace Render
