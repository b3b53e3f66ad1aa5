#pragma once

#include <memory>

namespace Render {

class MoviePlayer;
class RenderAudioWorker;
class RenderVideoWorker;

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
