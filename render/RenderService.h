#pragma once

namespace Render {

// Stand-in: no render worker or player exists yet; stopping them does nothing.
class RenderService {
public:
    RenderService();
    ~RenderService();
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    void stopPlayer();
    void stopWorkers();
};

}  // namespace Render
