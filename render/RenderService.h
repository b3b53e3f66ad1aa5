#pragma once

#include <cstdint>
#include <memory>

namespace Render {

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

    // Drops the queued playback requests of both workers; the player itself
    // is not built yet, so nothing else plays.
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

private:
    std::unique_ptr<RenderVideoWorker> video_;
    std::unique_ptr<RenderAudioWorker> audio_;
};

// Gives panels and effects the service as `Render`.
class RenderInstance {
public:
    RenderInstance();
    RenderService& Render;
};

}  // namespace Render
